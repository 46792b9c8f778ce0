import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.MacDetailView

// The Mac in this console: its name, its connection, its alerts, the actions
// sent to it, and clearing its history or forgetting it.
Flickable {
    id: tab
    objectName: "managementTab"
    required property var detail
    contentHeight: column.implicitHeight + 56
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ManagementModel {
        id: management
        objectName: "managementModel"
        console: tab.detail.console
        macID: tab.detail.macID
    }

    ColumnLayout {
        id: column
        x: 28
        y: 28
        width: tab.width - 56
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            NameCard { management: management; Layout.preferredWidth: 1; Layout.alignment: Qt.AlignTop }
            ConnectionCard { management: management; detail: tab.detail; Layout.preferredWidth: 1; Layout.alignment: Qt.AlignTop }
        }
        RowsCard {
            objectName: "alertsCard"
            title: "Alerts"
            icon: "bell"
            empty: "Nothing needs attention on this Mac."
            rows: management.alerts
            row: AlertRow {
                required property var modelData
                Layout.fillWidth: true
                alert: modelData
                onClicked: management.openTab(modelData.tab)
            }
            link: "Alert settings\u2026"
            onLinkClicked: management.openAlertSettings()
        }
        RowsCard {
            objectName: "actionsCard"
            title: "Actions from this console"
            icon: "clock.arrow.circlepath"
            note: "The Mac keeps its own log in Vintrel \u25B8 Settings \u25B8 Remote management"
            empty: "No actions yet."
            rows: management.actions
            row: ActivityRow {
                required property var modelData
                Layout.fillWidth: true
                entry: modelData
            }
        }
        DataCard { management: management }
    }
}
