import QtQuick
import QtQuick.Controls.Basic

// The Mac's right-click menu, from the root model's entries of it.
Menu {
    id: menu
    required property QtObject root
    required property string macID
    property var entries: []
    onAboutToShow: entries = root.macMenu(macID)
    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            required property var modelData
            text: modelData.title ?? ""
            enabled: !(modelData.inert ?? false) && !(modelData.separator ?? false)
            visible: !(modelData.submenu ?? false) || true
            onTriggered: menu.root.runMacMenu(menu.macID, modelData.action, modelData.argument ?? "")
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
