import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// The head of a panel that loads on demand: when its data was loaded, and
// Refresh, which turns into a spinner while a load runs.
RowLayout {
    id: head
    property bool refreshing: false
    property string updated
    signal refresh()

    Layout.fillWidth: true
    spacing: 10

    Item { Layout.fillWidth: true }
    // Always in the row, empty without a time, so the row's layout places
    // it from the first frame.
    Text {
        objectName: "updated"
        text: head.updated
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.textTertiary
    }
    SecondaryButton {
        id: button
        objectName: "refreshButton"
        enabled: !head.refreshing
        text: "Refresh"
        leftPadding: 32
        onClicked: head.refresh()
        Spinner {
            visible: head.refreshing
            size: 12
            x: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            visible: !head.refreshing
            name: "arrow.clockwise"
            size: 12
            color: Theme.label
            x: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
