import QtQuick
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// The four fleet tiles: Macs, need attention, fleet CPU and fleet memory,
// sharing a row when the page is wide and wrapping on narrow windows.
Grid {
    id: tiles
    objectName: "summaryTiles"
    required property var tiles
    required property int columns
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
