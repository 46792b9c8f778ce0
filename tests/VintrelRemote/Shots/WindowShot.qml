import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The console window as the app shows it, menu bar included, at the
// smallest window size: plain, with the View menu open, or with a Mac's
// context menu and its "Move to Group" submenu open.
Item {
    id: shot
    property string look: "plain"
    readonly property RootModel demoRoot: demo.make(5, true, true)

    function openMenus() {
        if (look === "menu") {
            const view = bar.menuAt(2)
            view.popup(bar.itemAt(2).x, bar.height)
            view.menuAt(1).popup(view.x + view.width - 4, view.y + view.itemAt(1).y)
        } else if (look === "context") {
            const menu = shot.findMenu(rootView)
            menu.openFor("mac", demo.macID(demoRoot, 1))
            menu.x = 150
            menu.y = 140
            menu.menuAt(9).popup(menu.x + menu.width - 4, menu.y + menu.itemAt(9).y)
        }
    }
    function findMenu(item) {
        for (let index = 0; index < item.children.length; ++index) {
            const child = item.children[index]
            if (child.objectName === "sidebar") {
                for (let at = 0; at < child.data.length; ++at) {
                    if (child.data[at].objectName === "contextMenu") return child.data[at]
                }
            }
            const found = findMenu(child)
            if (found) return found
        }
        return null
    }
    Component.onCompleted: {
        demoRoot.openMac(demo.macID(demoRoot, 1))
        Qt.callLater(openMenus)
    }

    AppMenuBar {
        id: bar
        width: parent.width
        root: shot.demoRoot
    }
    RootView {
        id: rootView
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
