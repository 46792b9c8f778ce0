import QtQuick
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView
import VintrelRemote.AccountView

// The window's content: the welcome screen while signed out, else the console
// window; the report sheet opens over either.
Item {
    id: rootView
    required property RootModel root
    required property WelcomeModel welcome

    // Each screen exists only while it shows or fades: a hidden screen would
    // still follow the fleet and cost every frame the window draws.
    Loader {
        objectName: "welcomeView"
        anchors.fill: parent
        opacity: rootView.root.signedOut ? 1 : 0
        visible: opacity > 0
        active: visible
        enabled: rootView.root.signedOut
        focus: rootView.root.signedOut
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 250; easing.type: Easing.OutCubic } }
        sourceComponent: WelcomeView { model: rootView.welcome }
    }

    Loader {
        objectName: "consoleWindow"
        anchors.fill: parent
        opacity: rootView.root.signedOut ? 0 : 1
        visible: opacity > 0
        active: visible
        enabled: !rootView.root.signedOut
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 250; easing.type: Easing.OutCubic } }
        sourceComponent: ConsoleContent { root: rootView.root }
    }

    CommandShortcuts { root: rootView.root }

    // A fresh form for every opening.
    PresentedSheet {
        id: reportSheet
        objectName: "reportIssueSheet"
        sheet: "reportIssue"
        root: rootView.root
        shown: rootView.root.showingReportIssue
        Loader {
            objectName: "reportLoader"
            active: reportSheet.visible
            sourceComponent: ReportIssueSheet {
                account: rootView.root.accountController
                onDone: reportSheet.close()
            }
        }
    }
}
