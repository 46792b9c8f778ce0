import QtQuick
import VintrelRemote.Theme

// A tight icon-and-title label: a 9-point bold symbol 3 points before the
// title, which keeps the surrounding size and colour.
Row {
    id: label
    required property string icon
    required property string text
    property real fontSize: 11.5
    property color color: Theme.textSecondary
    spacing: 3

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: label.icon
        size: 9
        color: label.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pointSize: Theme.points(label.fontSize)
        color: label.color
    }
}
