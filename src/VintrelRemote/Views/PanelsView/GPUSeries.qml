import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One chart of the since-opened card: its name and latest value over a
// filled sparkline.
ColumnLayout {
    id: series
    required property string name
    required property string latest
    required property var values
    property var maximum: undefined
    property color color: Theme.accent

    Layout.fillWidth: true
    spacing: 6
    RowLayout {
        Layout.fillWidth: true
        Text { text: series.name; font.pixelSize: 12; color: Theme.textSecondary }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "latest"
            text: series.latest
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.family: Theme.roundedFamily
            color: Theme.label
        }
    }
    Sparkline {
        Layout.fillWidth: true
        Layout.preferredHeight: 54
        values: series.values
        maximum: series.maximum
        color: series.color
        filled: true
    }
}
