import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// The window's menu bar in the palette's colours, light or dark.
MenuBar {
    id: bar

    delegate: MenuBarItem {
        id: title
        leftPadding: 10
        rightPadding: 10
        topPadding: 5
        bottomPadding: 5
        contentItem: Text {
            text: title.text
            font.pixelSize: 13
            color: title.highlighted ? Theme.onAccent : Theme.label
        }
        background: Rectangle {
            radius: 5
            color: title.highlighted ? Theme.accent : "transparent"
        }
    }
    background: Rectangle {
        implicitHeight: 28
        color: Theme.sidebar
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
    }
}
