import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// Who can reach the published ports: apps on the Mac only, or other
// devices on the network too.
Rectangle {
    id: reach
    required property QtObject form

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 24
    radius: 10
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    RowLayout {
        id: row
        x: 12
        y: 12
        width: reach.width - 24
        spacing: 10
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            Text { text: "Expose to the network"; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.label }
            Text {
                objectName: "exposureCaption"
                Layout.fillWidth: true
                text: reach.form.exposureCaption
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: reach.form.exposeToNetwork ? Theme.warning : Theme.textTertiary
            }
        }
        SwitchToggle {
            objectName: "exposeSwitch"
            Layout.alignment: Qt.AlignTop
            isOn: reach.form.exposeToNetwork
            Accessible.name: "Expose to the network"
            onFlipped: on => reach.form.exposeToNetwork = on
        }
    }
}
