import QtQuick
import VintrelRemote.Theme

// The overview: the first page of a signed-in console.
Item {
    id: page
    objectName: "overviewPage"
    // The console window's root model, untyped: this module does not import
    // the root view's. The page calls its navigation (go, showGroup,
    // runMacMenu, showingAddMac) and reads its account texts.
    required property QtObject root

    PageHeader {
        objectName: "overviewHeader"
        x: 28
        y: 36
        width: parent.width - 56
        title: page.root.pageTitle
    }
}
