import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// When the list was last loaded, and a button to load it again; the button
// waits while a load runs.
RowLayout {
    id: refresh
    required property var load   // loading, updated
    signal clicked()
    spacing: 10

    Text {
        objectName: "updatedText"
        visible: (refresh.load.updated ?? "") !== ""
        text: refresh.load.updated ?? ""
        font.pixelSize: 11
        color: Theme.textTertiary
    }
    SecondaryButton {
        id: button
        objectName: "refreshButton"
        enabled: !(refresh.load.loading ?? false)
        text: "Refresh"
        onClicked: refresh.clicked()
        contentItem: RowLayout {
            spacing: 6
            Spinner { visible: refresh.load.loading ?? false; size: 12 }
            Icon { visible: !(refresh.load.loading ?? false); name: "arrow.clockwise"; size: 12; color: Theme.label }
            Text { text: "Refresh"; font: button.font; color: Theme.label }
        }
    }
}
