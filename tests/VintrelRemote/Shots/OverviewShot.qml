import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The overview of a signed-in console at 09:40 with fixed readings: no Mac
// yet (getting started and two Macs nearby), three Macs, and sixty in groups.
Item {
    id: shot
    property string look: "three"
    readonly property int macCount: look === "none" ? 0 : look === "three" ? 3 : 60
    readonly property RootModel demoRoot: demo.make(macCount, look === "sixty", look !== "three", true)

    Component.onCompleted: demo.showReadings(demoRoot)

    RootView {
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
