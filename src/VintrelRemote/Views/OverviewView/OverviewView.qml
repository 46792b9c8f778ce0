import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// The overview: the first page of a signed-in console. One list of flat rows
// (header, joins, tiles, sections, rows of cards, nearby cells) over the sky
// band, which scrolls with the page.
Item {
    id: screen
    objectName: "overviewPage"
    // The console window's root model, untyped: this module does not import
    // the root view's. The page calls its navigation (go, showGroup,
    // runMacMenu, showingAddMac) and reads its account properties.
    required property QtObject root
    // A card asks for the Mac's context menu; the console window shows it.
    signal macMenuRequested(string macID)
    readonly property alias overview: overview
    // The page's snapshot as script reads it, made once per change: each read
    // of the model's property would make the whole of it afresh.
    readonly property var look: overview.page

    OverviewModel {
        id: overview
        objectName: "overviewModel"
        console: screen.root.console
        firstName: screen.root.accountFirstName
        pendingJoins: screen.root.pendingJoins.length
        contentWidth: Math.max(0, list.width - 2 * 28)
    }

    // The console's start-up work waits until the fleet's first screen has
    // been drawn.
    Connections {
        target: screen.Window.window
        enabled: overview.holdingWork
        function onFrameSwapped() { overview.drawn() }
    }

    OverviewBackdrop {
        objectName: "overviewBackdrop"
        width: list.width
        height: 360
        y: list.originY - list.contentY - list.topMargin
        period: screen.look.period ?? "morning"
        health: screen.look.health ?? "none"
        reduceMotion: Theme.reduceMotion
        windowActive: screen.Window.active
        Accessible.ignored: true
    }

    ListView {
        id: list
        objectName: "overviewList"
        anchors.fill: parent
        topMargin: 36
        bottomMargin: 28
        model: overview.rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        delegate: OverviewRowItem {
            width: list.width
            page: screen
        }
    }
    ListTabOrder { list: list }
}
