import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The SSH sheet and the port tunnels sheet in the console window: their
// steps and buttons, Return and Escape, copying, and the tunnel form.
Item {
    id: stage
    width: 1240
    height: 800

    Component {
        id: rootComponent
        RootView {
            anchors.fill: parent
            welcome: WelcomeModel {}
        }
    }

    TestCase {
        name: "RemoteSheets"
        when: windowShown

        function present(model, action) {
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            verify(view)
            model.runMacMenu(demo.macID(model, 0), action, "")
            const sheet = findChild(view, action === "ssh" ? "sshSheet" : "tunnelsSheet")
            tryVerify(() => sheet.opened, 5000)
            return sheet
        }
        function part(sheet, name) { return findChild(sheet.contentItem, name) }
        function shown(sheet, name) {
            const item = part(sheet, name)
            return item !== null && item.visible
        }

        function test_anOfflineMacOffersOnlyCancel() {
            const model = demo.make(2, false)
            const sheet = present(model, "ssh")
            compare(sheet.model.step, "offline")
            verify(sheet.title.startsWith("SSH to "))
            verify(shown(sheet, "button:Cancel"))
            compare(part(sheet, "button:Try Again"), null)
            keyClick(Qt.Key_Return)
            verify(sheet.opened, "no default button: Return does nothing")
            keyClick(Qt.Key_Escape)
            tryCompare(model, "sshMac", "")
            tryVerify(() => !sheet.visible, 5000)
        }

        function test_openedCopiesTheCommandAndDoneAnswersReturn() {
            const model = demo.make(2, false)
            demo.showRemote(model, 0, "anyPort")
            const sheet = present(model, "ssh")
            demo.showSSHStep(sheet.model, "opened")
            compare(part(sheet, "commandText").text, "ssh dana@192.168.1.20")
            verify(sheet.model.body[0].startsWith("Opened your terminal."))
            mouseClick(part(sheet, "copyButton"))
            compare(demo.clipboardText(), "ssh dana@192.168.1.20")
            verify(sheet.opened, "Copy leaves the sheet open")
            keyClick(Qt.Key_Return)
            tryCompare(model, "sshMac", "")
        }

        function test_aFailedLaunchOffersTheCommandToCopy() {
            const model = demo.make(2, false)
            demo.showRemote(model, 0, "anyPort")
            const sheet = present(model, "ssh")
            demo.showSSHStep(sheet.model, "failedLaunch")
            verify(sheet.model.body[0].startsWith("Could not open your terminal. Copy the command"))
            verify(shown(sheet, "commandBox"))
            mouseClick(part(sheet, "copyButton"))
            compare(demo.clipboardText(), "ssh dana@192.168.1.20")
        }

        function test_noAnswerStepsAndReturnRunsTheDefault() {
            const model = demo.make(2, false)
            demo.showRemote(model, 0, "off")
            const sheet = present(model, "ssh")
            demo.showSSHStep(sheet.model, "noAnswer")
            compare(sheet.model.steps.length, 3)
            compare(sheet.model.steps[1], "Turn on Remote Login, and allow access for \u201Cdana\u201D.")
            verify(shown(sheet, "button:Try Again"))
            compare(part(sheet, "button:Use a Tunnel"), null)

            // With SSH tunnels allowed, Return takes the tunnel; this Mac has
            // no connection, so the tunnel fails and Return tries it again.
            demo.showRemote(model, 0, "anyPort")
            compare(sheet.model.buttons[2].title, "Use a Tunnel")
            keyClick(Qt.Key_Return)
            tryCompare(sheet.model, "step", "failed", 5000)
            verify(sheet.model.body[0].startsWith("Could not open SSH through a tunnel: "))
            compare(sheet.model.buttons.map(b => b.title), ["Cancel", "Try Again"])
            keyClick(Qt.Key_Return)
            tryCompare(sheet.model, "step", "failed", 5000)
            verify(sheet.opened)
            wait(50)  // the buttons of the steps in between are gone
            mouseClick(part(sheet, "button:Cancel"))
            tryCompare(model, "sshMac", "")
        }

        function test_tunnelsFormPortsAndOpenTunnel() {
            const model = demo.make(2, false)
            demo.showRemote(model, 0, "anyPort", true)
            const sheet = present(model, "tunnels")
            compare(sheet.title, sheet.model.title)
            compare(part(sheet, "listeningCount").text, "3 listening")
            const list = part(sheet, "portList")
            tryCompare(list, "count", 3)
            const active = part(sheet, "tunnelButton:3000")
            compare(active.text, "Active")
            verify(!active.enabled)
            verify(part(sheet, "tunnelButton:5432").enabled)
            verify(shown(sheet, "tunnelList"))
            verify(shown(sheet, "browseTunnel"))
            mouseClick(part(sheet, "copyTunnel"))
            compare(demo.clipboardText(), "localhost:51234")

            const filter = findChild(part(sheet, "portFilter"), "searchField")
            filter.text = " 54 "
            tryCompare(list, "count", 1)
            filter.text = "kettle"
            tryCompare(list, "count", 0)
            compare(part(sheet, "emptyText").text, "No ports match.")

            const field = part(sheet, "portField")
            field.forceActiveFocus()
            keyClick(Qt.Key_A)
            verify(!part(sheet, "openButton").enabled)
            keyClick(Qt.Key_Return)
            compare(part(sheet, "problem").text, "Type a port number from 1 to 65535.")
            verify(sheet.opened, "Return in the field does not close the sheet")

            mouseClick(part(sheet, "closeTunnel"))
            tryVerify(() => !shown(sheet, "tunnelList"), 5000)
            part(sheet, "tunnelsSheetBody").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(model, "tunnelsMac", "")
        }

        function test_tunnelsFollowTheMacsState() {
            const model = demo.make(2, false)
            const sheet = present(model, "tunnels")
            compare(part(sheet, "contentText").text.endsWith(" is not connected. Tunnels open once Vintrel Remote reaches it."), true)
            verify(!shown(sheet, "footnote"))
            demo.showRemote(model, 0, "none")
            tryVerify(() => part(sheet, "contentText").text.startsWith("Vintrel on "), 5000)
            demo.showRemote(model, 0, "ssh")
            tryVerify(() => shown(sheet, "portField"), 5000)
            verify(shown(sheet, "sshOnlyNote"))
            verify(shown(sheet, "footnote"))
            keyClick(Qt.Key_Escape)
            tryCompare(model, "tunnelsMac", "")
        }
    }
}
