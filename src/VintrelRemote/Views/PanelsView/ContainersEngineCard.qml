import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One container engine: its title and how many of its containers run, then
// its rows, or the engine's own words when it is not running.
Card {
    id: card
    required property string engineID
    required property string title
    required property string note
    required property string statusText
    required property bool empty
    required property var containerRows
    required property QtObject host
    objectName: "engineCard_" + engineID
    padding: 16

    CardTitle { title: card.title; icon: "shippingbox"; note: card.note }
    Item { implicitHeight: 8 }
    Text {
        visible: card.statusText !== ""
        Layout.fillWidth: true
        text: card.statusText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.textSecondary
    }
    Text {
        visible: card.empty
        text: "No containers."
        font.pixelSize: 13
        color: Theme.textSecondary
    }
    Repeater {
        model: card.containerRows
        ContainersRow {
            Layout.fillWidth: true
            host: card.host
            engine: card.engineID
        }
    }
}
