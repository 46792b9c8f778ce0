import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The account page in each phase, the Macs waiting to join with the prompt
// raised, and the report sheet, over a demo fleet of five Macs.
Item {
    id: shot
    property string look: "ready"
    readonly property RootModel demoRoot: demo.make(5, false)

    Component.onCompleted: {
        if (look === "joins") {
            demo.showAccount(demoRoot, "joins")
            return
        }
        if (look === "report") {
            demoRoot.runCommand("reportIssue")
            return
        }
        demoRoot.go("account")
        demo.showAccount(demoRoot, look)
        // Signed out, the window shows the welcome screen; the page itself
        // is what this picture is of.
        demoRoot.signedOut = false
    }

    RootView {
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
