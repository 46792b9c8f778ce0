import QtQuick
import VintrelRemote.Theme
import VintrelRemote.RootView
import VintrelRemote.OverviewView
import VintrelRemote.SettingsView
import VintrelRemote.AccountView
import VintrelRemote.MacsView
import VintrelRemote.MacDetailView
import VintrelRemote.PanelsView
import VintrelRemote.LogsView
import VintrelRemote.AlertsView
import VintrelRemote.ActivityView

// The page of the current route. The start-up error wins over every route;
// a route without a page of its own shows a titled placeholder. A page
// is handed the root model untyped: page modules never import this one.
Item {
    id: area
    required property RootModel root

    EmptyState {
        objectName: "startupError"
        visible: area.root.page === "startupError"
        anchors.centerIn: parent
        width: parent.width
        icon: "key.slash"
        title: area.root.pageTitle
        message: area.root.startupError
    }

    // The page switch: one component per page key of the root model.
    readonly property var pages: ({
        "overview": overviewPage,
        "settings": settingsPage,
        "account": accountPage,
        "macs": macsPage,
        "mac": macPage,
        "logs": logsPage,
        "alerts": alertsPage,
        "activity": activityPage
    })

    Loader {
        id: page
        objectName: "page"
        visible: area.root.page !== "startupError"
        anchors.fill: parent
        // A fresh page for each Mac: its own state starts afresh.
        property string identity: area.root.page + ":" + area.root.pageMacID
        onIdentityChanged: place()
        Component.onCompleted: place()
        function place() {
            sourceComponent = null
            sourceComponent = area.pages[area.root.page] ?? placeholderPage
        }
    }

    Component {
        id: overviewPage
        OverviewView {
            root: area.root
            onMacMenuRequested: macID => area.showMacMenu(macID)
        }
    }

    // A page's card or row asks for a Mac's context menu; it is built here,
    // where the menus live.
    function showMacMenu(macID) {
        macMenu.openFor("mac", macID)
    }
    EntryMenu {
        id: macMenu
        objectName: "pageMacMenu"
        root: area.root
    }
    Component {
        id: settingsPage
        SettingsView { root: area.root }
    }
    Component {
        id: accountPage
        AccountView { root: area.root }
    }
    Component {
        id: macsPage
        MacsListView {
            root: area.root
            onMacMenuRequested: macID => area.showMacMenu(macID)
            onGroupMenuRequested: groupID => macMenu.openFor("group", groupID)
        }
    }
    Component {
        id: macPage
        MacDetailView {
            root: area.root
            vesksTab: panelsTab
        }
    }
    // The Mac page's panels tab, from the panels' own module.
    Component {
        id: panelsTab
        VesksTab {
            root: area.root
            macID: area.root.pageMacID
        }
    }
    Component {
        id: logsPage
        LogsView { root: area.root }
    }
    Component {
        id: alertsPage
        AlertsView { root: area.root }
    }
    Component {
        id: activityPage
        ActivityView { root: area.root }
    }
    Component {
        id: placeholderPage
        Item {
            PageHeader {
                objectName: "pageHeader"
                x: 32
                y: 34
                width: parent.width - 64
                title: area.root.pageTitle
            }
        }
    }
}
