import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// Signed in, sync not set up here yet: turn it on as the first computer, or get
// this console approved from another one or open the vault with the
// recovery key.
ColumnLayout {
    id: cards
    required property QtObject section
    readonly property QtObject model: section.model
    readonly property bool approving: model.phaseView === "approveOrRecover"
    Layout.fillWidth: true
    spacing: 12

    SettingsRow {
        visible: !cards.approving
        icon: "lock.shield"
        tint: Theme.teal
        title: "Turn on sync"
        subtitle: cards.model.texts.firstSync
        PrimaryButton {
            objectName: "turnOnSync"
            text: "Turn On Sync"
            onClicked: cards.model.account.turnOnSync()
        }
    }
    SettingsRow {
        visible: cards.approving
        icon: "checkmark.shield"
        tint: Theme.teal
        title: cards.model.texts.approveTitle
        subtitle: cards.model.texts.approveSubtitle
        PrimaryButton {
            objectName: "checkApproval"
            text: "I approved it"
            onClicked: cards.model.account.checkApproval()
        }
        detail: TextEdit {
            objectName: "setupWords"
            visible: cards.model.setupWords !== ""
            Layout.leftMargin: 40
            text: cards.model.setupWords
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font.pixelSize: 16
            font.weight: Font.DemiBold
            font.family: Theme.roundedFamily
            color: Theme.label
        }
    }
    SettingsRow {
        visible: cards.approving
        icon: "key"
        tint: Theme.violet
        title: "Or use your recovery key"
        subtitle: "The eight groups of letters and digits you saved when you turned on sync"
        showsDivider: true
        TextField {
            id: recovery
            objectName: "recoveryField"
            implicitWidth: 260
            placeholderText: "XXXX-XXXX-…"
            placeholderTextColor: Theme.textTertiary
            font.pixelSize: 12
            font.family: "monospace"
            color: Theme.label
            text: cards.section.recoveryText
            onTextEdited: cards.section.recoveryText = text
            background: Rectangle {
                radius: 6
                color: Theme.surface
                border.color: Theme.border
                border.width: 1
                FocusRing { shown: recovery.activeFocus; cornerRadius: 6 }
            }
        }
        SecondaryButton {
            objectName: "openVault"
            text: "Open"
            enabled: cards.section.recoveryText !== ""
            onClicked: cards.model.account.recover(cards.section.recoveryText)
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        SecondaryButton {
            objectName: "setupSignOut"
            text: "Sign out"
            onClicked: cards.model.account.signOut()
        }
    }
}
