import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// The top of a Mac card: the model tile, the name over its one-line
// description, and the status.
RowLayout {
    id: header
    property string symbol: "desktopcomputer"
    property string name
    property string subtitle
    property string statusKind: "offline"
    spacing: 10

    Rectangle {
        Layout.preferredWidth: 34
        Layout.preferredHeight: 34
        radius: 9
        color: Theme.surfaceAlt
        border.width: 1
        border.color: Theme.border
        Icon {
            anchors.centerIn: parent
            name: header.symbol
            size: 15
            color: Theme.textSecondary
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            objectName: "cardName"
            Layout.fillWidth: true
            text: header.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.label
        }
        Text {
            objectName: "cardSubtitle"
            Layout.fillWidth: true
            text: header.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pointSize: Theme.points(11.5)
            color: Theme.textSecondary
        }
    }
    Item { Layout.minimumWidth: 6 }
    StatusLabel {
        objectName: "cardStatus"
        kind: header.statusKind
    }
}
