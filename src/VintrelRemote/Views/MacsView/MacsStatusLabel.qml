import QtQuick
import VintrelRemote.Theme
import VintrelRemote.MacsView

// The status word of a Mac beside its dot.
Row {
    id: label
    required property var mac
    spacing: 2
    StatusDot {
        anchors.verticalCenter: parent.verticalCenter
        kind: label.mac.status
        reason: label.mac.reason
        route: label.mac.route
        size: 6
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 3
        text: label.mac.statusText
        font.pixelSize: 12
        font.weight: Font.Medium
        color: label.mac.online ? Theme.good : Theme.textSecondary
    }
}
