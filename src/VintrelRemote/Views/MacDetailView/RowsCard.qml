import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A titled card of a few rows, or a sentence when there are none.
Card {
    id: card
    required property string title
    required property string icon
    property string note
    required property string empty
    required property var rows
    // Made once per row, given the row as `modelData`.
    required property Component row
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
        Text {
            objectName: "emptyText"
            visible: card.rows.length === 0
            text: card.empty
            font.pointSize: Theme.points(12.5)
            color: Theme.textSecondary
        }
        Repeater {
            model: card.rows
            delegate: card.row
        }
    }
}
