import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.AlertsView

// The alerts page: one list of card rows over the alerts the console keeps,
// and the question before the history is cleared.
Item {
    id: screen
    objectName: "alertsPage"
    // The root model, untyped: this module does not import the root view's.
    required property QtObject root

    AlertsModel {
        id: alerts
        objectName: "alertsModel"
        console: screen.root.console
    }
    // For tests and pictures.
    readonly property alias model: alerts

    function confirmClear() { clearSheet.open() }

    ListView {
        id: list
        objectName: "alertsList"
        anchors.fill: parent
        topMargin: 36
        bottomMargin: 28
        model: alerts.rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        delegate: AlertsRowItem {
            x: 28
            width: list.width - 56
            page: screen
        }
    }

    ConfirmSheet {
        id: clearSheet
        objectName: "clearAlertHistorySheet"
        icon: "trash"
        title: "Clear the alert history?"
        message: "Alerts that have cleared are removed from this list. Alerts that are active now stay."
        confirmTitle: "Clear History"
        destructive: true
        onConfirmed: alerts.clearHistory()
    }
}
