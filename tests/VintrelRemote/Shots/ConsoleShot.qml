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
        if (look === "logs") {
            const lines = [
                ["info", "Studio Mac Pro", "Connecting to 192.168.1.20:4820."],
                ["info", "Studio Mac Pro", "Connected (protocol 3)."],
                ["info", "Account", "Live updates connected."],
                ["warning", "Network", "This computer's network changed (Wi-Fi); reconnecting every Mac."],
                ["info", "Render Node", "Connecting through the relay."],
                ["error", "Render Node", "Could not connect: the relay refused this console's access; it will try again in 30s, and the Mac stays listed as offline until it answers."],
                ["info", "Design MacBook", "Disconnected after 2h 3m."],
                ["warning", "Kitchen iMac", "No answer for 15s; the connection was dropped."],
            ]
            for (const line of lines) {
                demo.addLog(demoRoot, line[0], line[1], line[2])
                demo.advance(demoRoot, 17)
            }
            demoRoot.go("logs")
        }
        if (look === "logsEmpty") demoRoot.go("logs")
        if (look.startsWith("palette")) {
            demo.showReadings(demoRoot)
            demoRoot.openMac(demo.macID(demoRoot, 1))
            demoRoot.showingPalette = true
        }
    }
    // The palette's field, once the palette is there.
    function typeInPalette(text) {
        const field = findField(shot)
        if (field) field.text = text
    }
    function findField(item) {
        if (item.objectName === "paletteField") return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findField(item.children[i])
            if (found) return found
        }
        return null
    }
    Timer {
        running: shot.look === "paletteFilter" || shot.look === "paletteNothing"
        interval: 1
        onTriggered: shot.typeInPalette(shot.look === "paletteFilter" ? "cpu>50" : "kettle")
    }

    RootView {
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
