import QtQuick
import VintrelRemote.Theme
import VintrelRemote.MacsView

// A slice of the table's card: the top slice rounds its upper corners, the
// bottom one its lower corners, the rest show only the side edges.
Item {
    id: piece
    property bool roundTop: false
    property bool roundBottom: false
    property color fill: Theme.surface
    clip: true
    Rectangle {
        x: 0
        y: piece.roundTop ? 0 : -20
        width: piece.width
        height: piece.height + (piece.roundTop ? 0 : 20) + (piece.roundBottom ? 0 : 20)
        radius: 14
        color: piece.fill
        border.color: Theme.border
        border.width: 1
    }
}
