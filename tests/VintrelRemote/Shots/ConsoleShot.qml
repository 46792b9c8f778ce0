import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The console window over a demo fleet of five paired Macs, two of them in
// Studio and one in Lab, with two more seen nearby.
Item {
    id: shot
    property string look: "grouped"
    readonly property RootModel demoRoot: demo.make(5, true, true)

    Component.onCompleted: {
        if (look === "grouped") demoRoot.openMac(demo.macID(demoRoot, 1))
        if (look === "rail") {
            demoRoot.sidebarCollapsed = true
            demoRoot.go("alerts")
        }
        if (look === "error") demo.failStart(demoRoot)
        if (look === "sheet") demoRoot.showingAddMac = true
    }

    RootView {
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
