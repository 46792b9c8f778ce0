import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AccountView

// The overview: the first page of a signed-in console.
Item {
    id: page
    objectName: "overviewPage"
    // The console window's root model, untyped: this module does not import
    // the root view's. The page calls its navigation (go, showGroup,
    // runMacMenu, showingAddMac) and reads its account texts.
    required property QtObject root

    ColumnLayout {
        x: 28
        y: 36
        width: parent.width - 56
        spacing: 20
        PageHeader {
            objectName: "overviewHeader"
            Layout.fillWidth: true
            title: page.root.pageTitle
        }
        PendingJoinsStrip {
            Layout.fillWidth: true
            model: JoinsModel {
                account: page.root.accountController
                console: page.root.console
            }
        }
    }
}
