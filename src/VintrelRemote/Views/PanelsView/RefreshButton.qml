import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// When a panel's data was last loaded, and Refresh, which turns into a
// spinner and waits while a load runs.
RowLayout {
    id: refresh
    property bool loading: false
    property string updated   // "Updated …", or empty
    signal clicked()

    spacing: 10
    Text {
        objectName: "updated"
        visible: refresh.updated !== ""
        text: refresh.updated
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.textTertiary
    }
    SecondaryButton {
        id: button
        objectName: "refreshButton"
        text: "Refresh"
        enabled: !refresh.loading
        onClicked: refresh.clicked()
        contentItem: Row {
            spacing: 6
            Spinner { visible: refresh.loading; size: 12; anchors.verticalCenter: parent.verticalCenter }
            Icon {
                visible: !refresh.loading
                name: "arrow.clockwise"
                size: 12
                color: Theme.label
                anchors.verticalCenter: parent.verticalCenter
            }
            Text { text: button.text; font: button.font; color: Theme.label }
        }
    }
}
