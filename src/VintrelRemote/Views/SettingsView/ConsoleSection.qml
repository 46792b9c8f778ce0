import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.SettingsView

// This console's name, key fingerprint and version, and software updates.
SettingsSection {
    id: card
    required property SettingsModel model
    // The update service (untyped: the page hands it through the root model).
    required property QtObject updater
    readonly property bool updatesAvailable: updater !== null && updater.isAvailable
    title: "This console"
    subtitle: "How your Macs recognise it"
    icon: "key.fill"

    SettingsRow {
        icon: "laptopcomputer"
        title: "Name"
        subtitle: "Shown on each Mac in your account"
        Text {
            objectName: "consoleName"
            text: card.model.consoleName
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.label
        }
    }
    SettingsRow {
        icon: "touchid"
        tint: Theme.teal
        title: "Key fingerprint"
        subtitle: "Compare it with Vintrel ▸ Settings ▸ Remote management on a Mac"
        showsDivider: true
        TextEdit {
            objectName: "fingerprint"
            text: card.model.fingerprint
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font.pixelSize: 12
            font.family: "monospace"
            color: Theme.label
        }
        Item {
            objectName: "copyFingerprint"
            implicitWidth: 18
            implicitHeight: 18
            Icon {
                anchors.centerIn: parent
                name: card.model.copied ? "checkmark" : "doc.on.doc"
                size: 13
                color: card.model.copied ? Theme.good : Theme.textSecondary
            }
            TapHandler { onTapped: card.model.copyFingerprint() }
            HoverHandler { id: copyHover }
            ToolTip.visible: copyHover.hovered
            ToolTip.text: "Copy"
            Accessible.role: Accessible.Button
            Accessible.name: "Copy"
        }
    }
    SettingsRow {
        icon: "info.circle"
        tint: Theme.violet
        title: "Version"
        subtitle: "Vintrel Remote for the local network"
        showsDivider: true
        Text {
            text: card.model.version
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            font.family: "monospace"
            color: Theme.label
        }
    }
    SettingsRow {
        objectName: "updatesRow"
        icon: "arrow.triangle.2.circlepath"
        tint: card.updatesAvailable ? Theme.good : Theme.textSecondary
        title: "Updates"
        subtitle: card.updatesAvailable ? "Checked about once a day; updates are verified before they are installed"
                                        : "Not available in this build: only the released app updates itself"
        showsDivider: true
        SecondaryButton {
            visible: card.updatesAvailable
            text: "Check for Updates…"
            enabled: card.updatesAvailable && card.updater.canCheckForUpdates
            onClicked: card.updater.checkNow()
        }
        SwitchToggle {
            visible: card.updatesAvailable
            isOn: card.updatesAvailable && card.updater.automaticallyChecks
            onFlipped: on => card.updater.automaticallyChecks = on
        }
    }
    SettingsRow {
        visible: card.updatesAvailable && card.updater.receivesPreviewBuilds
        icon: "flask.fill"
        tint: Theme.violet
        title: "Preview builds"
        subtitle: card.model.texts.previewBuilds
        showsDivider: true
        SecondaryButton {
            text: "Back to stable"
            onClicked: card.updater.leavePreviewBuilds()
        }
    }
}
