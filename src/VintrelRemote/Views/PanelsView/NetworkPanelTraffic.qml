import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The live traffic of every physical interface, from the session's readings.
Card {
    id: traffic
    required property NetworkPanelModel host
    objectName: "trafficCard"
    visible: host.hasTraffic

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        CardTitle { title: "Traffic right now"; icon: "arrow.up.arrow.down"; note: "Live" }
        Repeater {
            model: traffic.host.traffic
            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                Text {
                    text: modelData.name
                    textFormat: Text.PlainText
                    font.family: "monospace"; font.pixelSize: 12
                    color: Theme.label
                }
                Item { Layout.fillWidth: true }
                Text {
                    Layout.preferredWidth: 110
                    horizontalAlignment: Text.AlignRight
                    text: modelData.down
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.family: Theme.roundedFamily
                    color: Theme[traffic.host.downRole]
                }
                Text {
                    Layout.preferredWidth: 110
                    horizontalAlignment: Text.AlignRight
                    text: modelData.up
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.family: Theme.roundedFamily
                    color: Theme[traffic.host.upRole]
                }
            }
        }
    }
}
