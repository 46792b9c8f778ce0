import QtQuick
import VintrelRemote.Theme
import VintrelRemote.RootView

// The page of the current route. The start-up error wins over every route;
// pages still to come are titled placeholders bound to the same state.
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

    Item {
        objectName: "page"
        visible: area.root.page !== "startupError"
        anchors.fill: parent
        // A fresh page for each Mac: its own state starts afresh.
        property string identity: area.root.page + ":" + area.root.pageMacID
        PageHeader {
            objectName: "pageHeader"
            x: 32
            y: 34
            width: parent.width - 64
            title: area.root.pageTitle
        }
    }
}
