import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The Macs list over twelve demo Macs with readings: `look` is the layout,
// a dash, and "grouped" (Studio and Lab) or "flat".
Item {
    id: shot
    property string look: "table-grouped"
    readonly property var parts: look.split("-")
    readonly property RootModel demoRoot: demo.make(12, parts[1] === "grouped")

    function find(item, name) {
        if (item.objectName === name) return item
        for (let index = 0; index < item.children.length; ++index) {
            const found = find(item.children[index], name)
            if (found) return found
        }
        return null
    }

    Component.onCompleted: {
        demo.showReadings(demoRoot)
        demoRoot.go("macs")
        // The page is placed once the root view has completed.
        Qt.callLater(() => find(view, "macsPage").layout = parts[0])
    }

    RootView {
        id: view
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
