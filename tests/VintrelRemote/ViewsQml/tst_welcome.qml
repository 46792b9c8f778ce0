import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView

// The welcome screen's three looks and what its controls ask for.
Item {
    id: root
    width: 1040
    height: 900

    WelcomeModel { id: welcomeModel }
    Component { id: welcomeComponent; WelcomeView { anchors.fill: parent; model: welcomeModel } }
    Component {
        id: backdropWindow
        Window {
            property alias backdrop: windowBackdrop
            width: 400
            height: 300
            WelcomeBackdrop {
                id: windowBackdrop
                anchors.fill: parent
                running: true
            }
        }
    }
    SignalSpy { id: signInSpy; target: welcomeModel; signalName: "signInOnWebRequested" }
    SignalSpy { id: openSpy; target: welcomeModel; signalName: "openUrlRequested" }
    SignalSpy { id: cancelSpy; target: welcomeModel; signalName: "cancelWebSignInRequested" }
    SignalSpy { id: reportSpy; target: welcomeModel; signalName: "reportIssueRequested" }

    TestCase {
        name: "Welcome"
        when: windowShown

        function init() {
            welcomeModel.busy = false
            welcomeModel.waitingForBrowser = false
            welcomeModel.problem = ""
            welcomeModel.pendingSignInUrl = ""
            for (const spy of [signInSpy, openSpy, cancelSpy, reportSpy]) spy.clear()
        }

        function show() {
            const view = createTemporaryObject(welcomeComponent, root)
            view.forceActiveFocus()
            return view
        }

        function test_idle() {
            const view = show()
            const create = findChild(view, "createAccountButton")
            verify(create.visible)
            verify(create.enabled)
            verify(findChild(view, "signInButton").visible)
            verify(findChild(view, "hint").visible)
            verify(!findChild(view, "waitingPanel").visible)
            verify(!findChild(view, "busyIndicator").visible)
            keyClick(Qt.Key_Return)
            compare(signInSpy.count, 1)
            compare(signInSpy.signalArguments[0][0], true)
            mouseClick(findChild(view, "signInButton"))
            compare(signInSpy.count, 2)
            compare(signInSpy.signalArguments[1][0], false)
            mouseClick(findChild(view, "reportLink"))
            compare(reportSpy.count, 1)
        }

        function test_reportLinkIsAButtonTheKeyboardReaches() {
            const view = show()
            const link = findChild(view, "reportLink")
            let presses = 0
            while (!link.activeFocus && presses++ < 10) keyClick(Qt.Key_Tab)
            verify(link.activeFocus, "Tab reaches the report button")
            keyClick(Qt.Key_Space)
            compare(reportSpy.count, 1)
            keyClick(Qt.Key_Return)
            compare(reportSpy.count, 2)
            compare(signInSpy.count, 0, "Return on the report button starts no sign-in")
        }

        function test_busy() {
            welcomeModel.busy = true
            const view = show()
            const create = findChild(view, "createAccountButton")
            verify(create.visible)
            verify(!create.enabled)
            verify(findChild(view, "busyIndicator").visible)
            keyClick(Qt.Key_Return)
            mouseClick(create)
            compare(signInSpy.count, 0)
        }

        function test_waiting() {
            welcomeModel.waitingForBrowser = true
            welcomeModel.problem = "The browser could not be opened."
            const view = show()
            verify(findChild(view, "waitingPanel").visible)
            verify(!findChild(view, "createAccountButton").visible)
            verify(!findChild(view, "signInButton").visible)
            verify(!findChild(view, "problem").visible)
            verify(!findChild(view, "hint").visible)
            keyClick(Qt.Key_Return)
            compare(signInSpy.count, 0)
            mouseClick(findChild(view, "openAgainButton"))
            compare(signInSpy.count, 1, "nothing remembered: a new sign-in")
            welcomeModel.pendingSignInUrl = "http://127.0.0.1:8080/connect/"
            mouseClick(findChild(view, "openAgainButton"))
            compare(openSpy.count, 1)
            compare(signInSpy.count, 1)
            mouseClick(findChild(view, "cancelButton"))
            compare(cancelSpy.count, 1)
            welcomeModel.waitingForBrowser = false
            verify(findChild(view, "problem").visible)
        }

        function test_backdrop_stands_still_when_motion_is_reduced() {
            Theme.reduceMotion = false
            const view = show()
            const backdrop = findChild(view, "backdrop")
            verify(backdrop.running)
            tryVerify(function() { return backdrop.time > 0 })
            Theme.colorTheme = "ocean"
            compare(backdrop.colorTheme, "ocean")
            Theme.appearance = "dark"
            verify(backdrop.dark)
            Theme.reduceMotion = true
            verify(!backdrop.running)
            compare(backdrop.time, 0)
            Theme.colorTheme = "website"
            Theme.appearance = "light"
        }

        function test_backdropDrawsNoFramesUnseen() {
            const window = createTemporaryObject(backdropWindow, root)
            const backdrop = window.backdrop
            verify(!backdrop.animating, "not shown yet")
            window.show()
            tryVerify(() => backdrop.animating, 5000)
            window.showMinimized()
            tryVerify(() => !backdrop.animating, 5000, "minimised")
            const still = backdrop.time
            wait(120)
            compare(backdrop.time, still, "no frames meanwhile")
            window.showNormal()
            tryVerify(() => backdrop.animating, 5000)
            window.hide()
            tryVerify(() => !backdrop.animating, 5000, "hidden")
            window.show()
            tryVerify(() => backdrop.animating, 5000)
            backdrop.visible = false
            verify(!backdrop.animating, "an item nobody sees")
            backdrop.visible = true
            verify(backdrop.animating)
            backdrop.running = false
            verify(!backdrop.animating)
            compare(backdrop.time, 0, "stopped: the still frame")
            window.close()
        }

        function test_cardsAndPanelAreFrostedOverTheBackdrop() {
            welcomeModel.waitingForBrowser = true
            const view = show()
            const backdrop = findChild(view, "backdrop")
            const glass = []
            const collect = item => {
                if (item.backdrop !== undefined && item.tint !== undefined && item.radius !== undefined) glass.push(item)
                for (let index = 0; index < item.children.length; ++index) collect(item.children[index])
            }
            collect(view)
            compare(glass.length, 3, "the waiting panel and the two cards")
            for (const panel of glass) {
                compare(panel.backdrop, backdrop)
                compare(panel.tint, Theme.thinMaterial)
                verify(panel.tint.a < 0.74, "thinner than the old flat fill")
            }
        }

        function test_problem_is_plain_text_and_wraps() {
            welcomeModel.problem = "<b>Refused</b> " + "because the account service answered with an error it did not explain. ".repeat(3)
            const view = show()
            const problem = findChild(view, "problem")
            verify(problem.visible)
            verify(problem.width <= 420)
            const text = problem.children[1]
            compare(text.textFormat, Text.PlainText)
            verify(text.lineCount > 1)
        }
    }
}
