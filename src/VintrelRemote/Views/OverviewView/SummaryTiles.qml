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

    Repeater {
        model: tiles.tiles
        SummaryTile {
            required property var modelData
            width: tiles.cellWidth
            look: modelData
            onShowAlerts: tiles.showAlerts()
        }
    }
}
