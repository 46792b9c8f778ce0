import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// A card of power assertions, one row each in the order the Mac sent them.
Card {
    id: card
    required property string title
    required property string icon
    required property var rows

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        CardTitle { title: card.title; icon: card.icon }
        Repeater {
            model: card.rows
            BlockerRow { Layout.fillWidth: true }
        }
    }
}
