import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// A Mac seen on the local network and not yet paired, with the way to add it.
Card {
    id: cell
    objectName: "nearbyCell"
    required property string name
    required property string detail
    required property string action
    signal add()
    padding: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Icon {
            name: "dot.radiowaves.left.and.right"
            size: 15
            color: Theme.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "nearbyName"
                Layout.fillWidth: true
                text: cell.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.label
            }
            Text {
                Layout.fillWidth: true
                text: cell.detail
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: Theme.points(11.5)
                color: Theme.textSecondary
            }
        }
        PrimaryButton {
            objectName: "nearbyAdd"
            text: cell.action
            onClicked: cell.add()
        }
    }
}
