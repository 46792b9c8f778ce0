import QtQuick
import VintrelRemote.Theme
import VintrelRemote.RootView

// A themed menu whose items are the rows of a MenuModel, its submenus
// included; see MenuFiller.
ThemedMenu {
    id: menu
    property MenuModel entries
    signal chosen(string action, string argument)

    MenuFiller {
        menu: menu
        model: menu.entries
        onChosen: (action, argument) => menu.chosen(action, argument)
        submenuShape: Component {
            ModelSubmenu {
                onChosen: (action, argument) => menu.chosen(action, argument)
            }
        }
    }
}
