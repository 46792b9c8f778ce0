import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.RootView

// One row of the sidebar's model, drawn by its kind.
Item {
    id: entry
    required property RootModel root
    required property bool collapsed
    required property string kind
    required property string key
    required property string title
    required property string icon
    required property string route
    required property var badge
    required property bool badgeIsAlert
    required property bool selected
    required property string dot
    required property int indent
    required property real titleSize
    required property string trailing
    required property bool folded
    required property string status
    required property var cpu
    required property string macID
    required property string groupID
    required property string tip
    required property string via

    implicitHeight: kind === "section" ? (collapsed ? 29 : 44) : (kind === "nearby" && !collapsed ? 30 : 34)

    // The sidebar opens the one context menu of a Mac ("mac") or a group.
    signal contextMenuAsked(string kind, string target)
    // The selected row offers itself to the sidebar's one selection mark.
    signal markHere()
    onSelectedChanged: if (selected) markHere()
    Component.onCompleted: if (selected) markHere()

    // Most rows are Macs: the parts of the other kinds are made only on the
    // rows that show them, so a long fleet's rows stay light to make.
    Loader {
        active: entry.kind === "section"
        x: 12
        y: entry.collapsed ? 14 : 22
        sourceComponent: entry.collapsed ? sectionRule : sectionTitle
    }
    Component {
        id: sectionTitle
        Text {
            text: entry.title
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.7
            color: Theme.textSecondary
        }
    }
    Component {
        id: sectionRule
        Rectangle {
            width: entry.width - 24
            height: 1
            color: Theme.divider
        }
    }

    SidebarRow {
        id: row
        objectName: "row:" + entry.key
        visible: entry.kind !== "section"
        anchors.fill: parent
        title: entry.title
        symbol: entry.icon
        status: entry.kind === "mac" ? entry.status : ""
        via: entry.via
        selected: entry.selected
        collapsed: entry.collapsed
        dot: entry.dot
        indent: entry.indent
        titleSize: entry.titleSize
        onClicked: entry.root.activate(entry.key)

        Loader {
            active: entry.badge > 0 && entry.kind === "screen"
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: Rectangle {
                objectName: "badge"
                width: badgeText.implicitWidth + 14
                height: badgeText.implicitHeight + 2
                radius: height / 2
                color: entry.badgeIsAlert ? Theme.critical : Theme.track
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: entry.badge
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: entry.badgeIsAlert ? "white" : Theme.textSecondary
                }
            }
        }
        Loader {
            active: entry.kind === "group"
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: Row {
                spacing: 5
                Rectangle {
                    visible: entry.dot !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.critical
                }
                Text {
                    text: entry.badge
                    font.pixelSize: 11
                    color: Theme.textTertiary
                }
            }
        }
        PercentLabel {
            visible: entry.kind === "mac" && entry.status === "online"
            anchors.verticalCenter: parent.verticalCenter
            fraction: entry.cpu
            size: 11
            weight: Font.Medium
        }
        Loader {
            active: entry.trailing !== ""
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: Text {
                text: entry.trailing
                font.pixelSize: 11
                color: Theme.textTertiary
            }
        }
        Loader {
            active: entry.kind === "nearby"
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: AbstractButton {
                id: addNearby
                objectName: "addNearby"
                onClicked: entry.root.runCommand("addMac")
                contentItem: Text {
                    text: "Add"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.accent
                }
                background: null
                FocusRing { shown: addNearby.visualFocus; cornerRadius: 4 }
            }
        }
    }

    Loader {
        active: entry.kind === "group"
        x: 2
        sourceComponent: AbstractButton {
            id: fold
            objectName: "fold"
            width: 16
            height: 34
            onClicked: entry.root.toggleFolded(entry.groupID)
            ToolTip.visible: hovered
            ToolTip.text: entry.tip
            Accessible.name: entry.title + ", " + (entry.folded ? "collapsed" : "expanded")
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "chevron.right"
                    size: 8.5
                    rotation: entry.folded ? 0 : 90
                    color: Theme.textTertiary
                }
            }
            background: null
            FocusRing { shown: fold.visualFocus; cornerRadius: 4 }
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        enabled: entry.kind === "mac" || entry.kind === "group"
        onClicked: entry.contextMenuAsked(entry.kind, entry.kind === "mac" ? entry.macID : entry.groupID)
    }
}
