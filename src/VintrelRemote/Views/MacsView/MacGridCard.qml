import QtQuick
import VintrelRemote.Theme
import VintrelRemote.MacsView

// One Mac in the grid: status line, description and three gauges, which
// keep the last figures even while the Mac is away.
Rectangle {
    id: card
    required property var mac
    required property var list
    required property Item macsPage
    objectName: "gridCard-" + mac.name
    implicitHeight: column.implicitHeight + 32
    radius: 14
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) card.macsPage.macMenuRequested(card.mac.id)
            else card.list.openMac(card.mac.id)
        }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12
        Item {
            width: parent.width
            height: 18
            StatusDot { id: dot; anchors.verticalCenter: parent.verticalCenter; kind: card.mac.status; reason: card.mac.reason; route: card.mac.route; size: 7 }
            Text {
                x: dot.width + 8
                width: parent.width - x - status.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: card.mac.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.label
            }
            StatusLabel { id: status; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; kind: card.mac.status; reason: card.mac.reason; route: card.mac.route }
        }
        Text {
            width: parent.width
            text: card.mac.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        MiniMetric { width: parent.width; label: "CPU"; fraction: card.mac.cpu }
        MiniMetric { width: parent.width; label: "Memory"; fraction: card.mac.memory }
        MiniMetric { width: parent.width; label: "Disk"; fraction: card.mac.disk }
    }
}
