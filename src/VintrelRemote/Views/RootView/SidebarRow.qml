import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// One row of the sidebar: icon, title and trailing content when expanded,
// the icon alone with a coloured dot and a tooltip in the rail.
AbstractButton {
    id: row
    property string title
    property string symbol
    property bool selected: false
    property bool collapsed: false
    property string dot
    property int indent: 0
    property real titleSize: 13
    property color symbolColor: selected ? Theme.accent : Theme.textSecondary
    default property alias trailing: trailingSlot.data
    // A Mac's status kind: drawn as its status dot in place of the icon when expanded.
    property string status
    property string via

    implicitHeight: 34
    hoverEnabled: true
    Accessible.name: title
    Accessible.selected: selected
    ToolTip.visible: collapsed && hovered
    ToolTip.text: title

    // The selected row's mark is the sidebar's one travelling mark.
    background: Rectangle {
        visible: !row.selected && row.hovered
        radius: 9
        color: Theme.hover
    }
    FocusRing { shown: row.visualFocus; cornerRadius: 9 }

    contentItem: RowLayout {
        spacing: 11
        Item {
            Layout.leftMargin: row.collapsed ? 0 : row.indent + 10
            Layout.alignment: row.collapsed ? Qt.AlignHCenter : Qt.AlignLeft
            Layout.fillWidth: row.collapsed
            implicitWidth: 20
            implicitHeight: 20
            Item {
                id: iconSlot
                anchors.centerIn: parent
                width: 20
                height: 20
                StatusDot {
                    visible: row.status !== "" && !row.collapsed
                    anchors.centerIn: parent
                    kind: row.status === "" ? "offline" : row.status
                    route: row.via
                }
                // Made only where it shows: an expanded Mac's row shows its
                // status in its place, and thousands of them may be made.
                Loader {
                    active: row.symbol !== "" && !(row.status !== "" && !row.collapsed)
                    anchors.centerIn: parent
                    sourceComponent: Icon {
                        name: row.symbol === "" ? "tray" : row.symbol
                        size: 14
                        color: row.symbolColor
                    }
                }
                Rectangle {
                    objectName: "railDot"
                    visible: row.collapsed && row.dot !== ""
                    x: parent.width - 3
                    y: -2
                    width: 7
                    height: 7
                    radius: 3.5
                    color: row.dot === "" ? "transparent" : Theme[row.dot]
                }
            }
        }
        Text {
            visible: !row.collapsed
            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: row.titleSize
            font.weight: row.selected ? Font.DemiBold : Font.Normal
            color: row.selected || row.hovered ? Theme.label : Theme.textSecondary
            elide: Text.ElideNone
        }
        Item { visible: !row.collapsed; Layout.fillWidth: true; Layout.minimumWidth: 4 }
        Row {
            id: trailingSlot
            visible: !row.collapsed
            Layout.rightMargin: 10
            Layout.alignment: Qt.AlignVCenter
            spacing: 5
        }
    }
}
