import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// An outcome sentence with its symbol, wrapping as far as it needs.
RowLayout {
    id: line
    required property string icon
    required property string text
    required property color color
    Layout.fillWidth: true
    spacing: 6
    Icon {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        name: line.icon
        size: 12
        color: line.color
    }
    Text {
        objectName: "lineText"
        Layout.fillWidth: true
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: line.color
    }
}
