import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.RootView

// Fills `menu` with an item per row of `entries`: a themed item, a
// separator, or a submenu made from `submenuShape`. Each is made with the
// menu as its parent, so none is lost to the garbage collector; rows that
// change in place update their items in place, and a row that goes takes its
// item along.
Instantiator {
    id: filler
    required property Menu menu
    property Component submenuShape: null
    signal chosen(string action, string argument)

    delegate: QtObject {
        id: slot
        readonly property string kind: model.kind
        readonly property string title: model.title
        readonly property string shortcut: model.shortcut
        readonly property string action: model.action
        readonly property string argument: model.argument
        readonly property bool enabled: model.enabled
        readonly property bool checked: model.checked
        readonly property bool destructive: model.destructive
        readonly property MenuModel submenu: model.submenu
        property QtObject made: null

        Component.onCompleted: {
            const shape = kind === "submenu" ? filler.submenuShape : kind === "separator" ? separatorShape : itemShape
            // Items belong to the menu's list, submenus to the menu itself.
            const owner = kind === "submenu" ? filler.menu : filler.menu.contentItem
            if (shape) made = shape.createObject(owner, { slot: slot })
        }
        Component.onDestruction: if (made) made.destroy()
    }
    onObjectAdded: (index, slot) => {
        if (!slot.made) return
        if (slot.kind === "submenu") menu.insertMenu(index, slot.made)
        else menu.insertItem(index, slot.made)
    }
    // Found by what it holds: on a reset the rows leave front to back, so
    // their indices no longer match the menu's.
    onObjectRemoved: (index, slot) => {
        for (let at = 0; at < menu.count; ++at) {
            const item = menu.itemAt(at)
            if (slot.kind === "submenu" ? item.subMenu === slot.made : item === slot.made) {
                if (slot.kind === "submenu") menu.takeMenu(at)
                else menu.takeItem(at)
                return
            }
        }
    }

    property Component itemShape: Component {
        ThemedMenuItem {
            required property QtObject slot
            text: slot.title
            shortcutText: slot.shortcut
            marked: slot.checked
            destructive: slot.destructive
            enabled: slot.enabled
            onTriggered: filler.chosen(slot.action, slot.argument)
        }
    }
    property Component separatorShape: Component {
        ThemedMenuSeparator {
            property QtObject slot
        }
    }
}
