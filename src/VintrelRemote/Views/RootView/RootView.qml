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

    WelcomeView {
        objectName: "welcomeView"
        anchors.fill: parent
        model: rootView.welcome
        opacity: rootView.root.signedOut ? 1 : 0
        visible: opacity > 0
        enabled: rootView.root.signedOut
        focus: rootView.root.signedOut
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 250; easing.type: Easing.OutCubic } }
    }

    ConsoleContent {
        objectName: "consoleWindow"
        anchors.fill: parent
        root: rootView.root
        opacity: rootView.root.signedOut ? 0 : 1
        visible: opacity > 0
        enabled: !rootView.root.signedOut
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 250; easing.type: Easing.OutCubic } }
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
