import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One numbered step: the number in a small accent-tinted circle, then the text.
RowLayout {
    id: step
    required property int number
    required property string text
    Layout.fillWidth: true
    spacing: 8
    Rectangle {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        width: 16
        height: 16
        radius: 8
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2)
        Text {
            anchors.centerIn: parent
            text: step.number
            font.pixelSize: 11
            font.bold: true
            color: Theme.label
        }
    }
    SheetText { text: step.text }
}
