import QtQuick
import QtQuick.Controls.Basic

// A Mac's or a group's menu from the root model's entries of it; a
// submenu's entries follow its title, indented.
Menu {
    id: menu
    required property QtObject root
    property string macID
    property string groupID
    property var entries: []

    onAboutToShow: entries = flatten(macID !== "" ? root.macMenu(macID) : root.groupMenu(groupID), "")
    function flatten(list, indent) {
        let out = []
        for (const entry of list) {
            if (entry.separator) continue
            out.push(Object.assign({}, entry, { title: indent + (entry.title ?? "") }))
            if (entry.submenu) out = out.concat(flatten(entry.submenu, indent + "    "))
        }
        return out
    }
    function run(entry) {
        if (macID !== "") root.runMacMenu(macID, entry.action, entry.argument ?? "")
        else root.runGroupMenu(groupID, entry.action, entry.argument ?? "")
    }

    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            required property var modelData
            text: modelData.title
            checkable: modelData.checked ?? false
            checked: modelData.checked ?? false
            enabled: !!modelData.action && !(modelData.inert ?? false)
            onTriggered: menu.run(modelData)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
