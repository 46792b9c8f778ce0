import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// What the CPU, GPU and Neural Engine draw, on one scale so the bars compare;
// why there is nothing yet when power is not known.
Card {
    id: card
    required property var power   // note, bars, waiting, aneNote

    objectName: "powerCard"
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        CardTitle { title: "Power"; icon: "bolt"; note: card.power.note ?? "" }
        Text {
            objectName: "powerWaiting"
            visible: text !== ""
            Layout.fillWidth: true
            text: card.power.waiting ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Repeater {
            model: card.power.bars ?? []
            GPUPowerBar {
                required property var modelData
                bar: modelData
            }
        }
        Text {
            visible: text !== ""
            Layout.fillWidth: true
            text: card.power.aneNote ?? ""
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Theme.textTertiary
        }
    }
}
