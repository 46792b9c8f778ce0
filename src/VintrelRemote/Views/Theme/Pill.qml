import QtQuick
import VintrelRemote.Theme

// A small capsule label, with an optional icon 4 points before the text.
Rectangle {
    id: pill
    required property string text
    property color textColor: Theme.textSecondary
    property color background: Theme.hover
    property string icon

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 6
    radius: height / 2
    color: background

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        Icon {
            visible: pill.icon !== ""
            name: pill.icon !== "" ? pill.icon : "tray"
            size: 9
            color: pill.textColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: pill.text
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: pill.textColor
        }
    }
}
