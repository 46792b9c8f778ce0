import QtQuick
import VintrelRemote.Theme
import VintrelRemote.MacsView

// One Mac on a single framed line; its figures only while it is online.
Rectangle {
    id: compact
    required property var mac
    required property var list
    required property Item macsPage
    objectName: "compactRow-" + mac.name
    implicitHeight: 40
    radius: 10
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) compact.macsPage.macMenuRequested(compact.mac.id)
            else compact.list.openMac(compact.mac.id)
        }
    }

    StatusDot { x: 14; anchors.verticalCenter: parent.verticalCenter; kind: compact.mac.status; reason: compact.mac.reason; route: compact.mac.route; size: 7 }
    Text {
        x: 35
        width: parent.width - 35 - figures.width - 28
        anchors.verticalCenter: parent.verticalCenter
        text: compact.mac.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.label
    }
    Row {
        id: figures
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14
        Figure { label: "CPU"; fraction: compact.mac.cpu; online: compact.mac.online }
        Figure { label: "RAM"; fraction: compact.mac.memory; online: compact.mac.online }
        Figure { label: "SSD"; fraction: compact.mac.disk; online: compact.mac.online }
    }

    component Figure: Item {
        required property string label
        id: figure
        required property var fraction
        required property bool online
        width: 78
        height: 18
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Text { anchors.baseline: value.baseline; text: figure.label; font.pixelSize: 11; color: Theme.textTertiary }
            PercentLabel { id: value; fraction: figure.online ? figure.fraction : undefined; size: 12.5 }
        }
    }
}
