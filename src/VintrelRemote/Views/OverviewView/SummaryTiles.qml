import QtQuick
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// The four fleet tiles: Macs, need attention, fleet CPU and fleet memory,
// sharing a row when the page is wide and wrapping on narrow windows.
Grid {
    id: tiles
    objectName: "summaryTiles"
    required property var tiles
    // The grid's own column count, set by the page from the tiles' adaptive
    // grid: a property of that name declared here would hide it, and the
    // grid would keep its default of four, the last tile off the page.
    signal showAlerts()
    spacing: 16
    readonly property real cellWidth: (width - spacing * (columns - 1)) / Math.max(1, columns)

    // By count: a new snapshot of the page, every second, then reaches the
    // tiles through their bindings, where a list as the model would make the
    // four tiles afresh and redraw them whole.
    Repeater {
        model: tiles.tiles.length
        SummaryTile {
            required property int index
            width: tiles.cellWidth
            look: tiles.tiles[index]
            onShowAlerts: tiles.showAlerts()
        }
    }
}
