import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The settings page over a demo fleet of five paired Macs.
Item {
    id: shot
    property string look: "settings"
    readonly property RootModel demoRoot: demo.make(5, true)

    Component.onCompleted: demoRoot.go("settings")

    RootView {
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
