import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView

// The welcome screen in one of its looks, with a problem sentence shown
// where the look shows one.
Rectangle {
    id: shot
    property string look: "idle"
    color: Theme.background

    WelcomeModel {
        id: welcomeModel
        busy: shot.look === "busy"
        waitingForBrowser: shot.look === "waiting"
        problem: shot.look === "busy" ? "The browser could not be opened. Check that a default browser is set, then try again." : ""
    }
    WelcomeView {
        anchors.fill: parent
        model: welcomeModel
    }
}
