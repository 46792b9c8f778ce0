import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A titled card of short rows, or a sentence when there are none.
Card {
    id: card
    required property string title
    required property string icon
    property string note
    required property string empty
    // {text, detail, critical}
    required property var rows
    // An optional link at the title's end.
    property string link
    signal linkClicked()

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        CardTitle {
            title: card.title
            icon: card.icon
            note: card.note
            Text {
                objectName: "cardLink"
                visible: card.link !== ""
                text: card.link
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.accent
                TapHandler { onTapped: card.linkClicked() }
            }
        }
        Text { objectName: "emptyText"; visible: card.rows.length === 0; text: card.empty; font.pixelSize: 12; color: Theme.textSecondary }
        Repeater {
            model: card.rows
            ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 2
                Text { Layout.fillWidth: true; elide: Text.ElideRight; text: modelData.text; textFormat: Text.PlainText; font.pixelSize: 12; color: modelData.critical ? Theme.critical : Theme.label }
                Text { Layout.fillWidth: true; elide: Text.ElideRight; text: modelData.detail; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.textTertiary }
            }
        }
    }
}
