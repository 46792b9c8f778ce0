import QtQuick
import QtQuick.Controls.Basic

// A context menu built from a list of entries (RootModel.macMenu or
// groupMenu); choosing one reports its action and argument.
Menu {
    id: menu
    property var entries: []
    signal chosen(string action, string argument)

    function fill(target, list) {
        while (target.count > 0) target.takeItem(0)
        for (const entry of list) {
            if (entry.separator) {
                target.addItem(separator.createObject(null))
            } else if (entry.submenu.length > 0) {
                const sub = submenu.createObject(null, { title: entry.title })
                fill(sub, entry.submenu)
                target.addMenu(sub)
            } else {
                target.addItem(item.createObject(null, { entry: entry }))
            }
        }
    }
    onEntriesChanged: fill(menu, entries)

    Component { id: separator; MenuSeparator {} }
    Component { id: submenu; Menu {} }
    Component {
        id: item
        MenuItem {
            property var entry
            text: entry.title
            checkable: entry.checked
            checked: entry.checked
            enabled: !entry.inert
            onTriggered: menu.chosen(entry.action, entry.argument)
        }
    }
}
