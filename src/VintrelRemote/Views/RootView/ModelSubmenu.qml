import QtQuick
import VintrelRemote.Theme
import VintrelRemote.RootView

// A submenu of a ModelMenu: items and separators only, as deep as the
// menus here go.
ThemedMenu {
    id: submenu
    required property QtObject slot
    signal chosen(string action, string argument)

    title: slot.title

    MenuFiller {
        menu: submenu
        model: submenu.slot.submenu
        onChosen: (action, argument) => submenu.chosen(action, argument)
    }
}
