import QtQuick
import VintrelRemote.Theme

// The status dot and its word.
Row {
    id: label
    required property string kind
    required property string word
    property string reason
    property string route
    spacing: 2

    StatusDot {
        anchors.verticalCenter: parent.verticalCenter
        kind: label.kind
        reason: label.reason
        route: label.route
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: label.word
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.Medium
        color: label.kind === "online" ? Theme.good : Theme.textSecondary
    }
}
