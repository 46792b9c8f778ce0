import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// One item of a themed menu: a check column, the title, the shortcut it
// shows (bound by the window, not here) and an arrow for a submenu.
MenuItem {
    id: item
    property string shortcutText
    property bool marked: false
    property bool destructive: false

    implicitHeight: 26
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    leftPadding: 6
    rightPadding: 10

    readonly property color textColor: !enabled ? Theme.textTertiary
        : highlighted ? Theme.onAccent
        : destructive ? Theme.critical : Theme.label

    contentItem: RowLayout {
        spacing: 0
        Item {
            implicitWidth: 20
            implicitHeight: 16
            Icon {
                anchors.centerIn: parent
                visible: item.marked
                name: "checkmark"
                size: 10
                color: item.textColor
            }
        }
        Text {
            text: item.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: item.textColor
            Layout.fillWidth: true
        }
        Text {
            Layout.leftMargin: 28
            visible: item.shortcutText !== ""
            text: item.shortcutText
            font.pixelSize: 12
            color: item.highlighted ? Theme.onAccent : Theme.textTertiary
        }
        Icon {
            Layout.leftMargin: 20
            visible: item.subMenu !== null
            name: "chevron.right"
            size: 9
            color: item.textColor
        }
    }
    arrow: null
    indicator: null
    background: Rectangle {
        radius: 5
        color: item.highlighted && item.enabled ? Theme.accent : "transparent"
    }
}
