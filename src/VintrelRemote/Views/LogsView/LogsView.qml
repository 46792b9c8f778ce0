import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.LogsView

// The connection log: newest first, narrowed by the filter and "Problems
// only"; new entries appear while the page is open.
Item {
    id: page
    objectName: "logsPage"
    // The root model, untyped: this module does not import the root view's.
    required property QtObject root

    LogsModel {
        id: logs
        console: page.root.console
        filter: filterBox.text
        problemsOnly: problemsToggle.checked
    }
    // For tests and pictures.
    readonly property alias model: logs

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 36
        anchors.bottomMargin: 28
        spacing: 16

        PageHeader {
            objectName: "pageHeader"
            Layout.fillWidth: true
            title: "Logs"
            subtitle: "Connections to your Macs and the account, since Vintrel Remote opened"
            Row {
                spacing: 10
                SearchBox {
                    id: filterBox
                    objectName: "logsFilter"
                    width: 180
                    prompt: "Filter"
                    anchors.verticalCenter: parent.verticalCenter
                }
                ThemedCheckBox {
                    id: problemsToggle
                    objectName: "problemsOnly"
                    text: "Problems only"
                    anchors.verticalCenter: parent.verticalCenter
                }
                SecondaryButton {
                    objectName: "copyButton"
                    text: "Copy"
                    enabled: logs.hasEntries
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Copy every entry as text, oldest first"
                    onClicked: logs.copy()
                }
                SecondaryButton {
                    objectName: "clearButton"
                    text: "Clear"
                    enabled: logs.hasEntries
                    onClicked: logs.clear()
                }
            }
        }

        EmptyState {
            objectName: "logsEmpty"
            visible: logs.count === 0
            icon: "list.bullet.rectangle"
            title: logs.emptyTitle
            message: logs.emptyMessage
        }
        Item {
            visible: logs.count === 0
            Layout.fillHeight: true
        }

        Item {
            visible: logs.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Rectangle {
                width: parent.width
                height: Math.min(parent.height, list.contentHeight + 12)
                radius: 14
                color: Theme.surface
                border.color: Theme.border
                border.width: 1
                ListView {
                    id: list
                    objectName: "logsList"
                    anchors.fill: parent
                    anchors.margins: 6
                    clip: true
                    model: logs
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    delegate: LogRow { width: ListView.view.width }
                }
            }
        }
    }
}
