import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The connected devices with their batteries, a warning dot on the low ones,
// and one line naming the paired devices that are not connected.
Card {
    id: card
    required property QtObject panel   // a BluetoothPanelModel

    objectName: "devicesCard"
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        CardTitle {
            Layout.bottomMargin: 6
            title: "Connected"
            icon: "dot.radiowaves.left.and.right"
            note: card.panel.connectedNote
        }
        Text {
            objectName: "nothingConnected"
            visible: card.panel.rows.length === 0
            topPadding: 6
            bottomPadding: 6
            text: "Nothing connected."
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Repeater {
            model: card.panel.rows
            ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                InfoRow {
                    label: modelData.label
                    value: modelData.battery
                    dot: modelData.low ? Theme.warning : "transparent"
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
            }
        }
        Text {
            objectName: "pairedLine"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.topMargin: 10
            text: card.panel.pairedLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Theme.textTertiary
        }
    }
}
