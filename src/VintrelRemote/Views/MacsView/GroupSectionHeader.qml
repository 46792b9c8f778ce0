import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.MacsView

// The header over a section: fold control, name, online count, alerts and,
// for a group, its menu.
Item {
    id: header
    required property var list
    required property Item macsPage
    required property string sectionKey
    required property string groupID
    required property string title
    required property string count
    required property int alerts
    required property bool collapsed
    objectName: "sectionHeader-" + sectionKey
    implicitHeight: 24

    // A group's menu from a right click anywhere along its header.
    MouseArea {
        objectName: "headerMenuArea"
        anchors.fill: parent
        enabled: header.groupID !== ""
        acceptedButtons: Qt.RightButton
        onClicked: header.macsPage.groupMenuRequested(header.groupID)
    }
    MouseArea {
        id: fold
        objectName: "fold"
        width: content.width
        height: parent.height
        Accessible.name: header.title + ", " + (header.collapsed ? "collapsed" : "expanded")
        onClicked: header.list.toggleSection(header.sectionKey)
        Row {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Icon {
                objectName: "chevron"
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: 10
                rotation: header.collapsed ? 0 : 90
                color: Theme.textTertiary
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: header.groupID !== "" ? "folder" : "tray"
                size: 12
                color: Theme.textSecondary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: header.title
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.label
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: header.count
                font.pixelSize: 12
                color: Theme.textSecondary
            }
            Row {
                visible: header.alerts > 0
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Icon { anchors.verticalCenter: parent.verticalCenter; name: "exclamationmark.triangle.fill"; size: 11; color: Theme.critical }
                Text { text: header.alerts; font.pixelSize: 12; font.weight: Font.DemiBold; color: Theme.critical }
            }
        }
    }
    MouseArea {
        objectName: "groupMenuButton"
        visible: header.groupID !== ""
        anchors.right: parent.right
        width: 22
        height: parent.height
        hoverEnabled: true
        ToolTip.visible: containsMouse
        ToolTip.text: header.list.groupMenuHelp
        onClicked: header.macsPage.groupMenuRequested(header.groupID)
        Icon { anchors.centerIn: parent; name: "ellipsis.circle"; size: 14; color: Theme.textSecondary }
    }
}
