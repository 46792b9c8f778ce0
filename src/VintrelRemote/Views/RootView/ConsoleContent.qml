import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.RootView
import VintrelRemote.PaletteView

// The console window: the sidebar, the page of the route over the status
// bar, the command palette floating over everything, and the sheets the
// console model asks for.
Item {
    id: content
    required property RootModel root

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            objectName: "sidebar"
            z: 1
            Layout.fillHeight: true
            root: content.root
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.background
            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                PageArea {
                    objectName: "pageArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    root: content.root
                }
                StatusBar {
                    objectName: "statusBar"
                    Layout.fillWidth: true
                    root: content.root
                }
            }
        }
    }

    // The palette lives only while it is asked for: every showing starts afresh.
    Loader {
        objectName: "paletteLoader"
        anchors.fill: parent
        z: 2
        active: content.root.showingPalette
        sourceComponent: CommandPalette { root: content.root }
    }
    PlaceholderSheet {
        objectName: "addMacSheet"
        sheet: "addMac"
        icon: "plus.circle"
        root: content.root
        shown: content.root.showingAddMac
    }
    PlaceholderSheet {
        objectName: "groupSheet"
        sheet: "group"
        titleKey: content.root.groupSheet
        icon: "folder"
        root: content.root
        shown: content.root.groupSheet !== ""
    }
    PlaceholderSheet {
        objectName: "deleteGroupSheet"
        sheet: "deleteGroup"
        icon: "trash"
        subtitle: content.root.groupToDelete
        root: content.root
        shown: content.root.groupToDelete !== ""
    }
    PlaceholderSheet {
        objectName: "sshSheet"
        sheet: "ssh"
        icon: "desktopcomputer"
        subtitle: content.root.sshMac
        root: content.root
        shown: content.root.sshMac !== ""
    }
    PlaceholderSheet {
        objectName: "tunnelsSheet"
        sheet: "tunnels"
        icon: "desktopcomputer"
        subtitle: content.root.tunnelsMac
        root: content.root
        shown: content.root.tunnelsMac !== ""
    }
    PlaceholderSheet {
        objectName: "joinSheet"
        sheet: "join"
        icon: "laptopcomputer"
        subtitle: content.root.joinMac
        root: content.root
        shown: content.root.joinMac !== ""
    }
}
