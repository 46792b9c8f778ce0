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
        text: row.title
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.label
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
    Text {
        visible: row.note !== ""
        text: row.note
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textTertiary
    }
    Row { id: trailingSlot }
}
