import QtQuick
import VintrelRemote.Theme
import VintrelRemote.MacsView

// One Mac in the table: name, CPU, memory, disk, rates and status.
TablePiece {
    id: row
    required property var mac
    required property bool last
    required property var list
    required property Item macsPage
    objectName: "tableRow-" + mac.name
    roundBottom: last
    implicitHeight: 62

    Rectangle {
        visible: area.containsMouse
        x: 1
        width: parent.width - 2
        height: parent.height - (row.last ? 1 : 0)
        radius: row.last ? 13 : 0
        color: Theme.hover
    }
    Rectangle {
        visible: !row.last
        x: 16
        width: parent.width - 32
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.divider
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) row.macsPage.macMenuRequested(row.mac.id)
            else row.list.openMac(row.mac.id)
        }
    }

    Row {
        x: 16
        width: parent.width - 32
        height: parent.height
        Row {
            width: row.list.columns.name
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            StatusDot {
                anchors.verticalCenter: parent.verticalCenter
                kind: row.mac.status
                reason: row.mac.reason
                route: row.mac.route
                size: 7
            }
            Column {
                width: parent.width - 19
                spacing: 2
                Text {
                    width: parent.width
                    text: row.mac.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.label
                }
                Text {
                    width: parent.width
                    text: row.mac.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: Theme.textSecondary
                }
            }
        }
        MetricCell {
            width: row.list.columns.metric
            anchors.verticalCenter: parent.verticalCenter
            fraction: row.mac.cpu
            trail: row.mac.cpuTrail
            online: row.mac.online
        }
        MetricCell {
            width: row.list.columns.metric
            anchors.verticalCenter: parent.verticalCenter
            fraction: row.mac.memory
            trail: row.mac.memoryTrail
            online: row.mac.online
        }
        MetricCell {
            width: row.list.columns.metric
            anchors.verticalCenter: parent.verticalCenter
            fraction: row.mac.disk
            online: row.mac.online
        }
        Column {
            width: row.list.columns.network
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            CompactLabel { icon: "arrow.down"; text: row.mac.download; color: Theme.accent; rounded: true }
            CompactLabel { icon: "arrow.up"; text: row.mac.upload; color: Theme.violet; rounded: true }
        }
        Column {
            width: row.list.columns.status
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            StatusLabel { anchors.right: parent.right; kind: row.mac.status; reason: row.mac.reason; route: row.mac.route }
            Text {
                anchors.right: parent.right
                text: row.mac.statusLine
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.textTertiary
            }
        }
    }
}
