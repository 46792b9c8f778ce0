import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The app's one window: the menu bar of the root model's commands over the
// root view. The menu items show the shortcuts they bind.
ApplicationWindow {
    id: window
    required property RootModel root
    required property WelcomeModel welcome

    title: "Vintrel Remote"
    width: 1240
    height: 800
    minimumWidth: 1040
    minimumHeight: 680
    color: Theme.background

    menuBar: MenuBar {
        id: bar
        Menu { id: appMenu; title: "Vintrel Remote" }
        Menu { id: fileMenu; title: "File" }
        Menu { id: viewMenu; title: "View" }
        Menu { id: goMenu; title: "Go" }
        Menu { id: helpMenu; title: "Help" }
    }

    function menuNamed(path) {
        const top = { "Vintrel Remote": appMenu, "File": fileMenu, "View": viewMenu, "Go": goMenu, "Help": helpMenu }
        const parts = path.split("/")
        const menu = top[parts[0]]
        if (parts.length === 1) return menu
        for (let index = 0; index < menu.count; ++index) {
            const sub = menu.menuAt(index)
            if (sub && sub.title === parts[1]) return sub
        }
        const created = submenu.createObject(window, { title: parts[1] })
        menu.addMenu(created)
        return created
    }

    function rebuild() {
        for (const menu of [appMenu, fileMenu, viewMenu, goMenu, helpMenu]) {
            while (menu.count > 0) menu.takeItem(0)
        }
        for (const command of window.root.menus) {
            const menu = menuNamed(command.menu)
            if (command.title === "") menu.addItem(separator.createObject(null))
            else menu.addItem(item.createObject(null, { command: command }))
        }
        viewMenu.addItem(separator.createObject(null))
    }
    Component.onCompleted: rebuild()
    Connections {
        target: window.root
        function onMenusChanged() { window.rebuild() }
    }

    Component { id: separator; MenuSeparator {} }
    Component { id: submenu; Menu {} }
    Component {
        id: item
        MenuItem {
            id: menuItem
            property var command
            action: Action {
                text: menuItem.command.title
                shortcut: menuItem.command.shortcut
                enabled: menuItem.command.enabled
                checkable: menuItem.command.checkable
                checked: menuItem.command.checked
                onTriggered: window.root.runMenu(menuItem.command.action)
            }
            contentItem: RowLayout {
                spacing: 24
                Text {
                    Layout.leftMargin: menuItem.checkable ? menuItem.indicator.width + 6 : 0
                    text: menuItem.command.title
                    font.pixelSize: 13
                    color: menuItem.enabled ? Theme.label : Theme.textTertiary
                }
                Item { Layout.fillWidth: true }
                Text {
                    text: menuItem.command.shortcut
                    font.pixelSize: 12
                    color: Theme.textTertiary
                }
            }
        }
    }

    RootView {
        anchors.fill: parent
        root: window.root
        welcome: window.welcome
    }
}
