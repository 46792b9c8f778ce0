import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// A Mac's page in the console window: every dashboard figure, an action's
// banner, an offline Mac, and one still waiting for its first readings.
Item {
    id: shot
    property string look: "dashboard"
    readonly property RootModel demoRoot: demo.make(8, true)

    Component.onCompleted: {
        demoRoot.detailTab = "Dashboard"
        demo.showReadings(demoRoot)
        demo.showDetail(demoRoot, 2)
        if (look === "dashboard" || look === "banner") demoRoot.openMac(demo.macID(demoRoot, 2))
        if (look === "banner") demo.showBanner(demoRoot, 2, "Could not quit Xcode: the Mac refused.", true)
        if (look === "history") {
            demoRoot.detailTab = "History"
            demoRoot.openMac(demo.macID(demoRoot, 2))
        }
        if (look === "management") {
            // The busy Mac: its CPU alert and the actions sent to it.
            demo.showAlerts(demoRoot, 0)
            demo.showActivity(demoRoot)
            demoRoot.detailTab = "Management"
            demoRoot.openMac(demo.macID(demoRoot, 1))
        }
        if (look === "offline") demoRoot.openMac(demo.macID(demoRoot, 6))
        if (look === "reading") {
            demo.connectMac(demoRoot, 7)
            demoRoot.openMac(demo.macID(demoRoot, 7))
        }
    }

    RootView {
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
