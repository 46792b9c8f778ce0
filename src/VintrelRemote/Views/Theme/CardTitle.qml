import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The title row of a card: an optional icon, the title, and at the right end
// either a note or whatever the card puts there.
RowLayout {
    id: row
    required property string title
    property string icon
    property string note
    default property alias trailing: trailingSlot.data
    spacing: 8
    Layout.fillWidth: true

    Icon {
        visible: row.icon !== ""
        name: row.icon !== "" ? row.icon : "tray"
        size: 12
        color: Theme.textSecondary
    }
    Text {
        id: titleText
        // Where the trailing part needs the room, the title gives way first.
        Layout.fillWidth: true
        Layout.preferredWidth: Math.ceil(titleWidth.advanceWidth)
        Layout.maximumWidth: Math.ceil(titleWidth.advanceWidth)
        Layout.minimumWidth: 0
        elide: Text.ElideRight
        text: row.title
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.label
    }
    TextMetrics { id: titleWidth; font: titleText.font; text: row.title }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
    Text {
        visible: row.note !== ""
        text: row.note
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textTertiary
    }
    // Without trailing content it takes no room, so a note ends flush with the card.
    Row { id: trailingSlot; visible: children.length > 0 }
}
