import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The SSH sheet and the port tunnels sheet over the console window, for the
// first Mac of a demo fleet: `look` is "sshFound", "sshNotFound",
// "sshFailedLaunch", "sshUnsafeUser" or "tunnels".
Item {
    id: shot
    property string look: "sshFound"
    readonly property RootModel demoRoot: demo.make(5, true, true)
    readonly property bool ssh: look.startsWith("ssh")

    Component.onCompleted: {
        demo.showReadings(demoRoot)
        demoRoot.openMac(demo.macID(demoRoot, 0))
        demo.showRemote(demoRoot, 0, look === "sshNotFound" ? "off" : "anyPort", look === "tunnels")
        demoRoot.runMacMenu(demo.macID(demoRoot, 0), ssh ? "ssh" : "tunnels", "")
    }
    // Once the window has made the sheet, the step is set over what its own
    // search found.
    Timer {
        id: stepping
        running: shot.ssh
        interval: 1
        repeat: true
        onTriggered: {
            const sheet = demo.find(view, "sshSheet")
            if (!sheet) return
            const steps = { sshFound: "opened", sshNotFound: "noAnswer", sshFailedLaunch: "failedLaunch", sshUnsafeUser: "unsafeUser" }
            demo.showSSHStep(sheet.model, steps[shot.look])
            stepping.stop()
        }
    }

    RootView {
        id: view
        anchors.fill: parent
        root: shot.demoRoot
        welcome: WelcomeModel {}
    }
}
