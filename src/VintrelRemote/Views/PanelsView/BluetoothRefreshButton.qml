import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// When the data was last loaded, and a button to load it again that turns
// into a spinner while a load runs.
RowLayout {
    id: refresh
    required property bool loading
    required property string updated   // "Updated …", or empty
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
        objectName: "refresh"
        text: "Refresh"
        enabled: !refresh.loading
        onClicked: refresh.clicked()
        contentItem: Row {
            spacing: 6
            Spinner { visible: refresh.loading; size: 13; anchors.verticalCenter: parent.verticalCenter }
            Icon {
                visible: !refresh.loading
                name: "arrow.clockwise"
                size: 13
                color: Theme.label
                anchors.verticalCenter: parent.verticalCenter
            }
            Text { text: button.text; font: button.font; color: Theme.label }
        }
    }
}
