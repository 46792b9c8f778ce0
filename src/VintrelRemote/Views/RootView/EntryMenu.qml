import QtQuick
import VintrelRemote.RootView

// The context menu of a Mac or a group, filled from the root model when it
// opens; one serves every row of the sidebar.
ModelMenu {
    id: menu
    required property RootModel root
    property string kind
    property string target

    function openFor(kind, target) {
        menu.kind = kind
        menu.target = target
        if (kind === "mac") root.fillMacMenu(entries, target)
        else root.fillGroupMenu(entries, target)
        popup()
    }

    entries: MenuModel {}
    onChosen: (action, argument) => kind === "mac"
        ? root.runMacMenu(target, action, argument)
        : root.runGroupMenu(target, action, argument)
}
