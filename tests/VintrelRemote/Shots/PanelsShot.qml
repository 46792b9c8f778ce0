import QtQuick
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

// One Mac's diagnostic panels on their own, from fixed panel data. `look`
// names the panel kind; "inspector" opens the process inspector, "offline"
// shows a Mac that never answered.
Item {
    id: shot
    property string look: "CPU"
    readonly property var demoRoot: demo.make(3, false)

    Rectangle { anchors.fill: parent; color: Theme.background }

    PanelsTab {
        id: tab
        anchors.fill: parent
        root: shot.demoRoot
        macID: demo.macID(shot.demoRoot, 1)
    }

    Component.onCompleted: {
        // The panel first: its first request fails at once on a Mac without a
        // connection, and the fixed data then takes the failure's place.
        tab.vesk = look === "inspector" || look === "offline" ? "Processes" : look.replace(" failed", "")
        // "… failed": readings but no connection, so the panel's own loads fail.
        if (look.endsWith(" failed")) demo.showReadings(demoRoot)
        else if (look !== "offline") demo.showPanels(demoRoot, 1, false)
        if (look === "DNS") demo.find(tab, "dnsModel").testName = "api.dev.test"
    }
    // The inspector is a popup: it opens once the window is there.
    Timer {
        running: shot.look === "inspector"
        interval: 0
        onTriggered: {
            demo.find(tab, "processesModel").inspectRow(0)
            demo.showPanels(shot.demoRoot, 1, true)
        }
    }
}
