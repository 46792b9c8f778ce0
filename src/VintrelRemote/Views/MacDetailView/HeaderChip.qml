import QtQuick
import VintrelRemote.Theme

// One live gauge of the header: a small label over a coloured percentage.
Rectangle {
    id: chip
    required property string label
    required property var fraction

    implicitWidth: 62 + 20
    implicitHeight: column.implicitHeight + 16
    radius: 10
    color: Theme.surface
    border.color: Theme.border

    Column {
        id: column
        x: 10
        y: 8
        width: 62
        spacing: 3
        Text {
            text: chip.label
            textFormat: Text.PlainText
            font.pixelSize: 9
            font.bold: true
            font.letterSpacing: 0.6
            color: Theme.textSecondary
        }
        PercentLabel {
            fraction: chip.fraction
            size: 16
            weight: Font.DemiBold
        }
    }
}
