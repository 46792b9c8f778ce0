import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// A Mac's page in the console window: every dashboard figure, the history
// over three ranges and the range editor, the device facts, an action's
// banner, an offline Mac with its reason, and one still waiting for its first readings; the
// day's charts also as the pointer rests on two of them.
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
        if (look.startsWith("history")) {
            // "history-Live", "history-24H", "history-1M"; the editor over the
            // last of them, and the hover labels over the day.
            demo.chooseHistoryRange(look === "history-editor" ? "1M" : look === "history-hover" ? "24H" : look.slice(8))
            demoRoot.detailTab = "History"
            demoRoot.openMac(demo.macID(demoRoot, 2))
        }
        if (look === "device") {
            demoRoot.detailTab = "Device"
            demoRoot.openMac(demo.macID(demoRoot, 2))
        }
        if (look === "management") {
            // The busy Mac: its CPU alert and the actions sent to it.
            demo.showAlerts(demoRoot, 0)
            demo.showActivity(demoRoot)
            demoRoot.detailTab = "Management"
            demoRoot.openMac(demo.macID(demoRoot, 1))
        }
        if (look === "offline") {
            demo.takeOffline(demoRoot, 6, "This Mac did not prove it is the one in your account. If it was reset, remove it and add it again from that Mac.")
            demoRoot.openMac(demo.macID(demoRoot, 6))
        }
        if (look === "reading") {
            demo.connectMac(demoRoot, 7)
            demoRoot.openMac(demo.macID(demoRoot, 7))
        }
    }

    RootView {
        id: view
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
    // The range editor is a popup: it opens from the Custom segment, as a
    // click there opens it, once the picker is in the window.
    Timer {
        id: opener
        running: shot.look === "history-editor"
        interval: 1
        repeat: true
        onTriggered: {
            // The page now shown: a page left behind may linger a turn.
            const page = demo.find(view, "page")
            const picker = page && page.item ? demo.find(page.item, "rangePicker") : null
            if (!picker || !shot.Window.window) return
            opener.stop()
            picker.editCustom()
        }
    }
    // Two charts as if the pointer rested on them, once they are in the window.
    Timer {
        running: shot.look === "history-hover"
        interval: 1
        repeat: true
        onTriggered: {
            const page = demo.find(view, "page")
            const history = page && page.item ? demo.find(page.item, "historyModel") : null
            const cpu = page && page.item ? demo.find(page.item, "chart0") : null
            const network = page && page.item ? demo.find(page.item, "chart3") : null
            if (!history || !cpu || !network || !shot.Window.window) return
            stop()
            cpu.hoverTime = history.now - 5 * 3600
            network.hoverTime = history.now - 15 * 3600
        }
    }
}
