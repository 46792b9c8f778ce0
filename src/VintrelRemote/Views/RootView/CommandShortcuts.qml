import QtQuick
import VintrelRemote.RootView

// Every menu command's shortcut, bound once for the whole window from the
// same table as the menus, each enabled exactly while its command is. The
// menus only show the keys: two bindings of one key would be ambiguous
// while a menu is open, and neither would fire.
Item {
    id: keys
    required property RootModel root

    Repeater {
        model: keys.root.shortcuts
        delegate: Item {
            Shortcut {
                sequence: model.shortcut
                enabled: model.enabled
                autoRepeat: false
                onActivated: keys.root.runMenu(model.action)
            }
        }
    }
}
