import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// Whether the console stays connected to the Mac.
Card {
    id: card
    required property var management
    required property var detail

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        CardTitle {
            title: "Connection"
            icon: "bolt.horizontal"
            StatusLabel { kind: card.detail.statusKind; reason: card.detail.statusReason; route: card.detail.routeName }
        }
        Text { objectName: "connectionText"; Layout.fillWidth: true; wrapMode: Text.Wrap; text: card.management.connectionText; font.pixelSize: 12; color: Theme.textSecondary }
        Row {
            spacing: 8
            PrimaryButton { objectName: "connectButton"; visible: card.management.paused; text: "Connect"; onClicked: card.management.connectMac() }
            SecondaryButton { objectName: "reconnectButton"; visible: !card.management.paused; text: "Reconnect"; onClicked: card.management.reconnect() }
            SecondaryButton { objectName: "disconnectButton"; visible: !card.management.paused; text: "Disconnect"; onClicked: card.management.disconnectMac() }
        }
    }
}
