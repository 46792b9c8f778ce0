import QtQuick
import VintrelRemote.Theme

// A Mac's status dot and word ("Online", "Connecting", "Offline"), the word
// in good while online, else secondary. The word and colour come decided.
Row {
    id: status
    // "offline", "connecting" or "online"
    required property string kind
    required property string word
    required property color wordColor
    property string reason
    spacing: 2

    StatusDot {
        anchors.verticalCenter: parent.verticalCenter
        kind: status.kind
        reason: status.reason
        size: 6
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: status.word
        textFormat: Text.PlainText
        font.pointSize: Theme.points(11.5)
        font.weight: Font.Medium
        color: status.wordColor
    }
}
