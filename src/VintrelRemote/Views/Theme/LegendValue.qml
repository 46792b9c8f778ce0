import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A colour swatch, a label and its live value at the far end.
RowLayout {
    id: legend
    required property color swatch
    required property string label
    required property string value
    spacing: 7

    Rectangle {
        width: 8
        height: 8
        radius: 2
        color: legend.swatch
    }
    Text {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        text: legend.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        color: Theme.textSecondary
    }
    LiveNumber {
        Layout.leftMargin: 4
        value: legend.value
        font.pixelSize: 12
        font.family: Theme.roundedFamily
        color: Theme.label
    }
}
