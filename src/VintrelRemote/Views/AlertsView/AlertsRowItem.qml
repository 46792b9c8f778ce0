import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AlertsView

// One row of the alerts page, by its kind, in its slice of a card.
CardSlice {
    id: row
    required property string kind
    required property var fields
    required property Item page
    readonly property var model: page.model

    objectName: "alertsRow:" + kind
    Loader {
        width: parent.width
        sourceComponent: ({
            header: header, allClear: allClear, issuesTitle: issuesTitle, issue: issue, alert: alert,
            historyTitle: historyTitle, historyEmpty: historyEmpty, record: record, historyToggle: historyToggle,
            rulesTitle: rulesTitle, rule: rule
        })[row.kind]
    }

    Component {
        id: header
        PageHeader {
            objectName: "pageHeader"
            title: "Alerts"
            subtitle: "Checked every few seconds against your alert settings"
            SecondaryButton {
                objectName: "alertSettingsButton"
                text: "Alert settings\u2026"
                onClicked: row.model.openSettings()
            }
        }
    }
    Component {
        id: allClear
        EmptyState {
            objectName: "allClear"
            icon: "checkmark.seal"
            title: "All clear"
            message: "No Mac needs attention. You'll get a notification when one does."
        }
    }
    Component {
        id: issuesTitle
        Item {
            implicitHeight: title.implicitHeight + 6
            CardTitle {
                id: title
                x: 8
                y: 6
                width: parent.width - 16
                title: "Needs a look"
                icon: "eye"
                Text {
                    text: "Not an alert yet"
                    font.pointSize: Theme.points(11.5)
                    color: Theme.textTertiary
                }
            }
        }
    }
    Component {
        id: issue
        AlertRow {
            objectName: "issueRow:" + row.fields.alert.macName
            alert: row.fields.alert
            onClicked: row.model.openMac(row.fields.alert.macID, row.fields.alert.tab)
        }
    }
    Component {
        id: alert
        AlertRow {
            alert: row.fields.alert
            onClicked: row.model.openMac(row.fields.alert.macID, row.fields.alert.tab)
        }
    }
    Component {
        id: historyTitle
        Item {
            implicitHeight: title.implicitHeight + 6
            CardTitle {
                id: title
                x: 8
                y: 6
                width: parent.width - 16
                title: "History"
                icon: "clock.arrow.circlepath"
                Row {
                    spacing: 12
                    Text {
                        objectName: "historyNote"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.fields.note
                        font.pointSize: Theme.points(11.5)
                        color: Theme.textTertiary
                    }
                    LinkButton {
                        objectName: "clearHistoryButton"
                        padding: 0
                        visible: row.fields.canClear
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Clear"
                        onClicked: row.page.confirmClear()
                    }
                }
            }
        }
    }
    Component {
        id: historyEmpty
        Text {
            objectName: "historyEmpty"
            padding: 8
            wrapMode: Text.Wrap
            text: "Alerts that clear (a Mac back online, CPU calm again) are listed here, so you can see what happened while you were away."
            font.pointSize: Theme.points(12.5)
            color: Theme.textSecondary
        }
    }
    Component {
        id: record
        AlertHistoryRow {
            record: row.fields.record
            onClicked: row.model.openMac(row.fields.record.macID, row.fields.record.tab)
        }
    }
    Component {
        id: historyToggle
        Item {
            implicitHeight: toggle.implicitHeight + 16
            LinkButton {
                id: toggle
                objectName: "historyToggle"
                padding: 0
                x: 8
                y: 8
                text: row.fields.title
                onClicked: row.model.showingAll = !row.model.showingAll
            }
        }
    }
    Component {
        id: rulesTitle
        CardTitle { title: "Alert when"; icon: "slider.horizontal.3" }
    }
    Component {
        id: rule
        ColumnLayout {
            spacing: 0
            Rectangle { visible: row.fields.divided; Layout.fillWidth: true; height: 1; color: Theme.divider }
            InfoRow { objectName: "rule:" + label; label: row.fields.label; value: row.fields.value }
        }
    }
}
