import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.RootView

// The strip under the page: Macs online, how they are reached, the alerts
// (a button to the Alerts screen) and the version.
Rectangle {
    id: bar
    required property RootModel root

    implicitHeight: 28
    color: Theme.sidebar

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.divider
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14

        Row {
            spacing: 6
            Layout.alignment: Qt.AlignVCenter
            Rectangle {
                objectName: "onlineDot"
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                color: bar.root.anyOnline ? Theme.good : Theme.textTertiary
            }
            Text {
                objectName: "onlineText"
                text: bar.root.onlineText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }
        Text {
            objectName: "reachText"
            text: bar.root.reachText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textTertiary
        }
        Item { Layout.fillWidth: true }
        AbstractButton {
            id: alertsButton
            objectName: "alertsButton"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: alertsRow.implicitWidth
            implicitHeight: 20
            onClicked: bar.root.go("alerts")
            contentItem: Row {
                id: alertsRow
                spacing: 4
                Icon {
                    visible: bar.root.alertCount > 0
                    anchors.verticalCenter: parent.verticalCenter
                    name: "exclamationmark.triangle.fill"
                    size: 11
                    color: Theme.warning
                }
                Text {
                    objectName: "alertsText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.root.alertsText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: bar.root.alertCount > 0 ? Theme.warning : Theme.textSecondary
                }
            }
            background: null
            FocusRing { shown: alertsButton.visualFocus; cornerRadius: 4 }
        }
        Text {
            objectName: "versionText"
            text: bar.root.versionText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textTertiary
        }
    }
}
