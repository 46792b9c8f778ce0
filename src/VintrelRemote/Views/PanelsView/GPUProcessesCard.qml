import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The processes that have the GPU open, in the Mac's order, with their share
// of it; the count in the title covers those beyond the rows too.
Card {
    id: card
    required property string note
    required property var rows   // pid, name, fill, percent

    objectName: "gpuProcessesCard"
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        CardTitle { title: "Processes using the GPU"; icon: "list.bullet.rectangle"; note: card.note }
        Text {
            objectName: "noGPUProcess"
            visible: card.rows.length === 0
            text: "No process has the GPU open."
            font.pixelSize: 12
            color: Theme.textTertiary
        }
        Repeater {
            model: card.rows
            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.maximumWidth: 320
                    text: modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: Theme.label
                }
                Text {
                    text: modelData.pid
                    font.family: "monospace"
                    font.pixelSize: 11
                    color: Theme.textTertiary
                }
                Item { Layout.fillWidth: true }
                UsageBar { Layout.preferredWidth: 80; fraction: modelData.fill }
                Text {
                    Layout.preferredWidth: 52
                    horizontalAlignment: Text.AlignRight
                    text: modelData.percent
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    font.family: Theme.roundedFamily
                    color: Theme.label
                }
            }
        }
    }
}
