import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One device of the account, as AccountModel.devices describes it.
SettingsRow {
    id: row
    required property var device
    required property QtObject account
    objectName: "device_" + device.id
    icon: device.icon
    tint: Theme[device.tint]
    title: device.title
    subtitle: device.subtitle
    showsDivider: true
    PrimaryButton {
        objectName: "approveDevice"
        visible: row.device.controls === "approveDeny"
        text: "Approve"
        onClicked: row.account.approveDevice(row.device.id)
    }
    SecondaryButton {
        objectName: "denyDevice"
        visible: row.device.controls === "approveDeny"
        text: "Deny"
        destructive: true
        onClicked: row.account.revokeDevice(row.device.id)
    }
    SecondaryButton {
        objectName: "removeDevice"
        visible: row.device.controls === "remove"
        text: "Remove"
        destructive: true
        onClicked: row.account.revokeDevice(row.device.id)
    }
    detail: Text {
        visible: row.device.words !== ""
        Layout.leftMargin: 40
        text: row.device.words
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: Theme.points(12.5)
        font.weight: Font.Medium
        color: Theme.label
    }
}
