import QtQuick
import VintrelRemote.RootView

// The menu bar of the root model's commands, its menus made once from the
// model and kept up to date in place.
ThemedMenuBar {
    id: bar
    required property RootModel root

    Instantiator {
        model: bar.root.menuBar
        delegate: ModelMenu {
            title: model.title
            entries: model.submenu
            onChosen: action => bar.root.runMenu(action)
        }
        onObjectAdded: (index, menu) => bar.insertMenu(index, menu)
        onObjectRemoved: (index, menu) => bar.takeMenu(index)
    }
}
