import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One container engine: its title and how many of its containers run, then
// its rows, or the engine's own words when it is not running.
Card {
    id: card
    required property var modelData
    required property QtObject host
    objectName: "engineCard_" + modelData.id
    padding: 16

    CardTitle { title: card.modelData.title; icon: "shippingbox"; note: card.modelData.note }
    Item { implicitHeight: 8 }
    Text {
        visible: card.modelData.statusText !== ""
        Layout.fillWidth: true
        text: card.modelData.statusText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.textSecondary
    }
    Text {
        visible: card.modelData.empty
        text: "No containers."
        font.pixelSize: 13
        color: Theme.textSecondary
    }
    Repeater {
        model: card.modelData.rows
        ContainersRow {
            Layout.fillWidth: true
            host: card.host
            engine: card.modelData.id
        }
    }
}
