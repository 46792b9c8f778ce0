import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A panel still to come: its name on an empty card.
Card {
    id: placeholder
    required property string name
    Text { text: placeholder.name; font.pixelSize: 13; color: Theme.textTertiary }
}
