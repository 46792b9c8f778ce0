import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AccountView

// Signed in with sync on: sync now, the account on the web, the devices,
// and leaving the account.
ColumnLayout {
    id: card
    required property AccountModel model
    Layout.fillWidth: true
    spacing: 12

    SettingsRow {
        icon: "arrow.triangle.2.circlepath"
        tint: Theme.teal
        title: "Sync"
        subtitle: card.model.syncStatus
        SecondaryButton {
            objectName: "syncNow"
            text: "Sync Now"
            onClicked: card.model.account.syncNow()
        }
    }
    SettingsRow {
        icon: "person.text.rectangle"
        tint: Theme.violet
        title: "Name, passkeys and emails"
        subtitle: "Managed on your Vintrel account page. Changes there show here within moments."
        showsDivider: true
        SecondaryButton {
            objectName: "manageOnWeb"
            text: "Manage on the Web"
            onClicked: card.model.account.openAccountSite("account")
        }
    }
    Repeater {
        model: card.model.devices
        delegate: DeviceRow {
            required property var modelData
            device: modelData
            account: card.model.account
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        SecondaryButton {
            id: deleteAccount
            objectName: "deleteAccount"
            text: "Delete Account…"
            destructive: true
            onClicked: card.model.account.openAccountSite("account")
            ToolTip.visible: deleteHover.hovered
            ToolTip.text: "Deleting the account is done on your Vintrel account page"
            HoverHandler { id: deleteHover }
        }
        Item { Layout.fillWidth: true }
        SecondaryButton {
            objectName: "removeThisMac"
            text: card.model.texts.removeThisComputer
            onClicked: card.model.account.removeThisMac()
        }
        SecondaryButton {
            objectName: "readySignOut"
            text: "Sign out"
            onClicked: card.model.account.signOut()
        }
    }
}
