import QtQuick
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// One row of the card grid: its Macs' cards, lined up with the grid's
// columns, the whole grid centred in the page.
Item {
    id: cardRow
    objectName: "cardRow"
    required property QtObject console
    required property var macIDs
    required property int columns
    required property real cellWidth
    signal opened(string macID)
    signal menuRequested(string macID)
    height: cells.height

    Row {
        id: cells
        x: Math.max(0, (cardRow.width - cardRow.columns * cardRow.cellWidth - (cardRow.columns - 1) * spacing) / 2)
        spacing: 16
        Repeater {
            model: cardRow.macIDs
            MacCard {
                required property string modelData
                width: cardRow.cellWidth
                console: cardRow.console
                macID: modelData
                onOpened: cardRow.opened(macID)
                onMenuRequested: cardRow.menuRequested(macID)
            }
        }
    }
}
