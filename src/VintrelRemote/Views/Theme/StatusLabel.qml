import QtQuick
import VintrelRemote.Theme

// A Mac's status dot and word ("Online", "Connecting", "Offline"), the word
// in good while online, else secondary.
Row {
    id: status
    // "offline", "connecting" or "online"
    required property string kind
    property string reason
    // "localNetwork", "relay" or empty: the dot's help text names it.
    property string route
    readonly property var look: Indicators.statusLabel(kind)
    spacing: 2

    StatusDot {
        anchors.verticalCenter: parent.verticalCenter
        kind: status.kind
        reason: status.reason
        route: status.route
        size: 6
    }
    Text {
        objectName: "statusWord"
        anchors.verticalCenter: parent.verticalCenter
        text: status.look.word
        textFormat: Text.PlainText
        font.pointSize: Theme.points(11.5)
        font.weight: Font.Medium
        color: Theme[status.look.role]
    }
}
