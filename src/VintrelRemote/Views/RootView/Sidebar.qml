import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.RootView

// The navigation column: the brand, the screens with the paired Macs and
// the nearby ones, and the fixed commands at the bottom. 248 wide, or a
// 72-wide rail of icons when collapsed.
Rectangle {
    id: sidebar
    required property RootModel root
    readonly property bool collapsed: root.sidebarCollapsed
    // The menu bar sits inside the window here and no window buttons float
    // over the content, so the brand needs no room kept above it.
    readonly property real topInset: 14

    implicitWidth: collapsed ? 72 : 248
    Layout.preferredWidth: implicitWidth
    Behavior on implicitWidth { NumberAnimation { duration: Theme.reduceMotion ? 0 : 300; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
    color: Theme.sidebar

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.06) }
            GradientStop { position: 0.5; color: "transparent" }
        }
    }

    Item {
        anchors.fill: parent
        clip: true

        // Under the rows: the one selection mark, from the list's top down.
        Item {
            id: markLayer
            y: list.y
            width: parent.width
            height: parent.height - y
            clip: true
            SelectionMark {
                id: mark
                objectName: "selectionMark"
                space: markLayer
                viewportHeight: list.height
                watched: [list.contentY, list.height, list.count, commands.y, sidebar.width, sidebar.height]
            }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Brand {
                objectName: "brand"
                collapsed: sidebar.collapsed
                Layout.topMargin: sidebar.topInset
                Layout.bottomMargin: 18
                Layout.leftMargin: sidebar.collapsed ? 0 : 16
                Layout.alignment: sidebar.collapsed ? Qt.AlignHCenter : Qt.AlignLeft
            }

            ListView {
                id: list
                objectName: "sidebarList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                // The rows keep a 10-point inset inside the list, so the
                // selection's glowing bar left of a row is not clipped.
                clip: true
                spacing: 3
                boundsBehavior: Flickable.StopAtBounds
                model: sidebar.root.sidebar
                delegate: SidebarEntry {
                    id: listEntry
                    x: 10
                    width: list.width - 20
                    root: sidebar.root
                    collapsed: sidebar.collapsed
                    onMarkHere: mark.follow(listEntry)
                    onContextMenuAsked: (kind, target) => contextMenu.openFor(kind, target)
                }

            }

            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                height: 1
                color: Theme.divider
            }

            Column {
                id: commands
                objectName: "sidebarCommands"
                Layout.fillWidth: true
                Layout.margins: 10
                spacing: 3
                Repeater {
                    model: sidebar.root.commands
                    delegate: SidebarEntry {
                        id: commandEntry
                        width: parent ? parent.width : 0
                        root: sidebar.root
                        collapsed: sidebar.collapsed
                        onMarkHere: mark.follow(commandEntry)
                    }
                }
            }
        }

        // No scroll bar here: faded edges tell that more rows lie beyond.
        ScrollFade {
            objectName: "topFade"
            x: list.x
            y: list.y
            width: list.width
            shown: !list.atYBeginning
            edge: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b,
                          0.06 * Math.max(0, 1 - list.y / Math.max(1, sidebar.height / 2)))
        }
        ScrollFade {
            objectName: "bottomFade"
            x: list.x
            y: list.y + list.height - height
            width: list.width
            shown: !list.atYEnd
            rotation: 180
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.border
    }

    SidebarToggle {
        objectName: "sidebarToggle"
        root: sidebar.root
        x: parent.width - width / 2
        // Level with the brand's icon.
        y: sidebar.topInset + 3
    }

    EntryMenu {
        id: contextMenu
        objectName: "contextMenu"
        root: sidebar.root
    }
}
