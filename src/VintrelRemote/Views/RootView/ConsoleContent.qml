import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.RootView
import VintrelRemote.AccountView
import VintrelRemote.MacsView
import VintrelRemote.PaletteView
import VintrelRemote.RemoteView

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

    // The palette lives while it is asked for and while it fades out; every
    // showing starts afresh, also one asked for while the last one leaves.
    Loader {
        id: paletteLayer
        objectName: "paletteLoader"
        anchors.fill: parent
        z: 2
        active: false
        enabled: asked
        readonly property bool asked: content.root.showingPalette
        // 0 hidden to 1 shown: the palette fades and grows from 0.98 with it.
        property real shown: 0
        opacity: shown
        sourceComponent: CommandPalette { root: content.root; shown: paletteLayer.shown }
        onAskedChanged: follow()
        Component.onCompleted: follow()
        function follow() {
            paletteMotion.stop()
            if (asked) {
                active = false
                active = true
            }
            if (Theme.reduceMotion) {
                shown = asked ? 1 : 0
                active = asked
            } else {
                paletteMotion.to = asked ? 1 : 0
                paletteMotion.start()
            }
        }
        NumberAnimation {
            id: paletteMotion
            target: paletteLayer
            property: "shown"
            duration: 150
            easing.type: Easing.OutCubic
            onFinished: if (!paletteLayer.asked) paletteLayer.active = false
        }
    }
    PresentedSheet {
        id: addMacSheet
        objectName: "addMacSheet"
        sheet: "addMac"
        root: content.root
        shown: content.root.showingAddMac
        AddMacSheet { onDone: addMacSheet.close() }
    }
    GroupSheet {
        objectName: "groupSheet"
        console: content.root.console
    }
    GroupDeleteConfirmation {
        objectName: "deleteGroupSheet"
        console: content.root.console
    }
    SSHSheet {
        objectName: "sshSheet"
        console: content.root.console
    }
    TunnelsSheet {
        objectName: "tunnelsSheet"
        console: content.root.console
    }
    JoinsModel {
        id: joins
        account: content.root.accountController
        console: content.root.console
    }
    // Closing it otherwise than by its buttons dismisses the join undecided.
    PresentedSheet {
        id: joinSheet
        objectName: "joinSheet"
        sheet: "join"
        root: content.root
        shown: content.root.showingJoin
        onOpened: arming.restart()
        onAboutToHide: {
            arming.stop()
            joinContent.returnArmed = false
        }
        JoinRequestSheet {
            id: joinContent
            model: joins
            onLater: joinSheet.close()
        }
        Timer {
            id: arming
            interval: 1000
            onTriggered: joinContent.returnArmed = true
        }
    }
}
