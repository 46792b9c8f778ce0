import QtQuick
import QtQuick.Controls.Basic

// A group's menu, from the root model's entries of it (one level: a
// submenu's entries follow their title).
Menu {
    id: menu
    required property QtObject root
    required property string groupID
    property var entries: []
    onAboutToShow: entries = flatten(root.groupMenu(groupID))
    function flatten(list) {
        let out = []
        for (const entry of list) {
            out.push(entry)
            if (entry.submenu) for (const inner of entry.submenu) out.push(Object.assign({}, inner, { title: "    " + (inner.title ?? "") }))
        }
        return out
    }
    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            required property var modelData
            text: modelData.title ?? ""
            enabled: !!modelData.action && !(modelData.inert ?? false)
            onTriggered: menu.root.runGroupMenu(menu.groupID, modelData.action, modelData.argument ?? "")
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
