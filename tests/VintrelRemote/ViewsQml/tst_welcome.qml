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
