import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The account page in its phases, the join strip and prompt, and the report
// sheet, over demo consoles whose account is set through the demo seam.
Item {
    id: stage
    width: 1240
    height: 900

    Component {
        id: rootComponent
        RootView {
            anchors.fill: parent
            welcome: WelcomeModel {}
        }
    }

    TestCase {
        name: "Account"
        when: windowShown

        function accountPage(look) {
            const model = demo.make(2, false)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            model.go("account")
            demo.showAccount(model, look)
            model.signedOut = false
            const page = findChild(view, "page").item
            compare(page.objectName, "accountPage")
            return { model: model, view: view, page: page }
        }
        function visibleNamed(item, name) {
            const child = findChild(item, name)
            return child !== null && child.visible
        }

        function test_phasesShowTheirCards_data() {
            return [
                { tag: "signedOut", shows: ["signIn", "createAccount"], hides: ["turnOnSync", "syncNow", "keyDone"] },
                { tag: "waiting", shows: ["cancelSignIn"], hides: ["signIn", "createAccount"] },
                { tag: "createVault", shows: ["turnOnSync", "setupSignOut"], hides: ["checkApproval", "syncNow"] },
                { tag: "approveOrRecover", shows: ["checkApproval", "openVault", "setupWords", "problem"], hides: ["turnOnSync"] },
                { tag: "recoveryKey", shows: ["recoveryKey", "copyKey", "keyDone"], hides: ["syncNow", "signIn"] },
                { tag: "ready", shows: ["syncNow", "manageOnWeb", "deleteAccount", "notice"], hides: ["turnOnSync", "problem"] },
            ]
        }
        function test_phasesShowTheirCards(data) {
            const shown = accountPage(data.tag)
            for (const name of data.shows) tryVerify(() => visibleNamed(shown.page, name), 2000, name + " shows")
            for (const name of data.hides) verify(!visibleNamed(shown.page, name), name + " is hidden")
        }

        function test_busyDisablesTheWholeSection() {
            const shown = accountPage("ready")
            const content = findChild(shown.page, "accountContent")
            verify(content.enabled)
            demo.setAccountBusy(shown.model, true)
            verify(!content.enabled)
            for (const name of ["syncNow", "manageOnWeb", "removeThisMac", "readySignOut", "approveDevice"])
                verify(!findChild(shown.page, name).enabled, name + " stops responding")
            demo.setAccountBusy(shown.model, false)
            verify(findChild(shown.page, "syncNow").enabled)
        }

        function test_devicesRows() {
            const shown = accountPage("ready")
            const pending = findChild(shown.page, "device_d3")
            verify(findChild(pending, "approveDevice").visible)
            verify(findChild(pending, "denyDevice").visible)
            const own = findChild(shown.page, "device_d1")
            compare(own.title, "Dana's workstation (this computer)")
            verify(!findChild(own, "removeDevice").visible)
            const revoked = findChild(shown.page, "device_d4")
            compare(revoked.subtitle, "Removed")
        }

        function test_doneWaitsForTheTick() {
            const shown = accountPage("recoveryKey")
            const done = findChild(shown.page, "keyDone")
            const saved = findChild(shown.page, "savedKey")
            verify(!done.enabled)
            mouseClick(saved)
            verify(done.enabled)
            mouseClick(saved)
            verify(!done.enabled, "unticking disables Done again")
        }

        function test_copyingTheKeyMarksItSecret() {
            const shown = accountPage("recoveryKey")
            mouseClick(findChild(shown.page, "copyKey"))
            compare(demo.clipboardText(), "7K2M-Q9XD-4HTR-BW3N-ZP6C-1VJE-8FGS-MA5Y")
            verify(demo.clipboardMarkedSecret(), "clipboard histories are asked to leave it out")
            demo.advance(shown.model, 59)
            compare(demo.clipboardText(), "7K2M-Q9XD-4HTR-BW3N-ZP6C-1VJE-8FGS-MA5Y")
            demo.advance(shown.model, 1)
            compare(demo.clipboardText(), "", "a minute later the key leaves the clipboard")
        }

        function test_somethingCopiedAfterTheKeyStays() {
            const shown = accountPage("recoveryKey")
            mouseClick(findChild(shown.page, "copyKey"))
            demo.setClipboardText("notes for later")
            demo.advance(shown.model, 60)
            compare(demo.clipboardText(), "notes for later")
        }

        function test_openNeedsRecoveryText() {
            const shown = accountPage("approveOrRecover")
            const open = findChild(shown.page, "openVault")
            const field = findChild(shown.page, "recoveryField")
            verify(!open.enabled)
            field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(open.enabled, "spaces alone are text the controller answers")
            keyClick(Qt.Key_Backspace)
            verify(!open.enabled)
        }

        function test_joinStripAndPrompt() {
            const model = demo.make(2, false)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            demo.showAccount(model, "joins")
            // The overview gives the strip its row once joins wait.
            tryVerify(() => findChild(view, "pendingJoinsStrip")?.visible ?? false)
            const strip = findChild(view, "pendingJoinsStrip")
            const sheet = findChild(view, "joinSheet")
            tryVerify(() => sheet.opened, 5000, "the prompt is raised")
            const card = findChild(strip, "joinCard_j1")
            verify(findChild(card, "joinDetail").text.startsWith("Asked 2 minutes ago \u00B7 expires "))

            demo.setAccountBusy(model, true)
            verify(!findChild(card, "approveJoin").enabled)
            verify(findChild(card, "declineJoin").enabled)
            verify(!findChild(sheet.contentItem, "approveJoin").enabled)
            verify(findChild(sheet.contentItem, "laterJoin").enabled)
            demo.setAccountBusy(model, false)

            // Later closes the prompt; the Mac stays on the strip.
            mouseClick(findChild(sheet.contentItem, "laterJoin"))
            tryVerify(() => !sheet.visible)
            verify(!model.showingJoin)
            verify(findChild(strip, "joinCard_j1") !== null)

            // The card's fingerprint is selected and copied as the sheet's is.
            const fingerprint = findChild(card, "joinFingerprint")
            verify(fingerprint.text !== "")
            demo.setClipboardText("")
            mouseDrag(fingerprint, 1, fingerprint.height / 2, fingerprint.width - 2, 0)
            compare(fingerprint.selectedText, fingerprint.text)
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(demo.clipboardText(), fingerprint.text)
        }

        function test_returnInAJustRaisedPromptApprovesNothing() {
            const model = demo.make(2, false)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            demo.showAccount(model, "joins")
            const sheet = findChild(view, "joinSheet")
            tryVerify(() => sheet.opened, 5000)
            const content = sheet.contentItem.children[0].children[0]
            const approvals = createTemporaryObject(signalSpy, stage, { target: content, signalName: "approving" })
            keyClick(Qt.Key_Return)
            compare(approvals.count, 0, "a Return meant for another field lets no Mac in")
            tryVerify(() => content.returnArmed, 3000)
            keyClick(Qt.Key_Return)
            compare(approvals.count, 1)
        }

        Component { id: signalSpy; SignalSpy {} }

        function test_returnClosesTheAddAMacSheet() {
            const model = demo.make(2, false)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            model.showingAddMac = true
            const sheet = findChild(view, "addMacSheet")
            tryVerify(() => sheet.opened, 5000)
            compare(findChild(sheet.contentItem, "sheetTitle").text, "Add a Mac")
            keyClick(Qt.Key_Return)
            tryCompare(model, "showingAddMac", false)
            tryVerify(() => !sheet.visible)
        }

        function test_reportForm() {
            const model = demo.make(2, false)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            model.runCommand("reportIssue")
            const sheet = findChild(view, "reportIssueSheet")
            tryVerify(() => sheet.opened, 5000)
            const form = findChild(sheet.contentItem, "reportForm")
            const send = findChild(form, "sendReport")
            verify(findChild(form, "emailField").parent.visible, "signed out of mail: the address is asked for")
            form.model.message = "\n  123456789  \n"
            form.model.email = "dana@example.com"
            verify(!send.enabled, "nine characters are too few")
            form.model.message = "\n  1234567890  \n"
            verify(send.enabled)
            form.model.email = "dana@example"
            verify(!send.enabled)
            form.model.email = "da na@example.com"
            verify(!send.enabled)
            form.model.email = "dana@exa@mple.com"
            verify(!send.enabled)
            form.model.email = "dana@example.com"
            form.model.message = "x".repeat(5000)
            compare(findChild(form, "counter").text, "5000/5000")
            verify(!form.model.overLimit)
            form.model.message = "x".repeat(5001)
            compare(findChild(form, "counter").text, "5001/5000")
            verify(form.model.overLimit)
            verify(send.enabled, "a long description can be sent; only its start goes")
        }
    }
}
