import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The title row of a card: an optional icon, the title, and at the right end
// either a note or whatever the card puts there. Its parts are anchored, not
// laid out: a note that arrived while the card was hidden was never placed
// by a layout, and lay over the icon and title once the card showed.
Item {
    id: row
    required property string title
    property string icon
    property string note
    default property alias trailing: trailingSlot.data
    readonly property real titleStart: icon !== "" ? 12 + 8 : 0
    // The note and the trailing part, with the 8 points between them when both show.
    readonly property real endWidth: noteText.width + trailingSlot.width + (noteText.width > 0 && trailingSlot.width > 0 ? 8 : 0)

    Layout.fillWidth: true
    implicitWidth: titleStart + Math.ceil(titleWidth.advanceWidth) + 8 + endWidth
    implicitHeight: Math.max(icon !== "" ? 12 : 0, titleText.implicitHeight, noteText.implicitHeight, trailingSlot.implicitHeight)

    Icon {
        visible: row.icon !== ""
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon !== "" ? row.icon : "tray"
        size: 12
        color: Theme.textSecondary
    }
    Text {
        id: titleText
        // Where the end needs the room, the title gives way.
        x: row.titleStart
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(Math.ceil(titleWidth.advanceWidth), row.width - x - 8 - row.endWidth))
        elide: Text.ElideRight
        text: row.title
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.label
    }
    TextMetrics { id: titleWidth; font: titleText.font; text: row.title }
    Text {
        id: noteText
        objectName: "cardNote"
        anchors.right: trailingSlot.left
        anchors.rightMargin: width > 0 && trailingSlot.width > 0 ? 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        // An empty note takes no room, so the trailing part ends flush with the card.
        width: row.note !== "" ? implicitWidth : 0
        text: row.note
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textTertiary
    }
    Row {
        id: trailingSlot
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
