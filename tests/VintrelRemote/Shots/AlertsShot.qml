import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The alerts and activity pages in the console window: with the demo's
// alerts, cleared alerts and actions, and with none.
Item {
    id: shot
    property string look: "alerts"
    readonly property RootModel demoRoot: demo.make(8, true)

    Component.onCompleted: {
        if (look === "alerts") demo.showAlerts(demoRoot, 6)
        if (look === "activity") demo.showActivity(demoRoot)
        demoRoot.go(look.startsWith("alerts") ? "alerts" : "activity")
    }

    RootView {
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
