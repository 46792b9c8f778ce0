import QtQuick
import VintrelRemote.Theme

// A label over a live figure; the figure rolls when it changes.
Column {
    id: stat
    required property string label
    required property string value
    property color valueColor: Theme.label
    spacing: 3

    Text {
        text: stat.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textSecondary
    }
    LiveNumber {
        value: stat.value
        font.pixelSize: 14
        font.weight: Font.DemiBold
        font.family: Theme.roundedFamily
        color: stat.valueColor
    }
}
