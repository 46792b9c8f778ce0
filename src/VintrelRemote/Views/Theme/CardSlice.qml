import QtQuick
import VintrelRemote.Theme

// One row's slice of a card that runs over several rows of a list: the box's
// top edge on its first row, its bottom edge on its last, its sides between.
// `gap` lies above the card on the first row and inside it on the others.
Item {
    id: slice
    required property string card
    required property real gap
    required property real inset
    default property alias content: holder.data

    readonly property bool opens: card === "top" || card === "single"
    readonly property bool closes: card === "bottom" || card === "single"
    readonly property real padTop: opens ? inset : 0
    readonly property real padBottom: closes ? inset : 0
    implicitHeight: gap + padTop + holder.childrenRect.height + padBottom

    Item {
        visible: slice.card !== ""
        clip: true
        y: slice.opens ? slice.gap : 0
        width: parent.width
        height: parent.height - y
        // Only the edges this slice owns fall inside the clip.
        Rectangle {
            y: slice.opens ? 0 : -20
            width: parent.width
            height: parent.height - y + (slice.closes ? 0 : 20)
            radius: 14
            color: Theme.surface
            border.color: Theme.border
            border.width: 1
        }
    }
    Item {
        id: holder
        x: slice.inset
        y: slice.gap + slice.padTop
        width: slice.width - 2 * slice.inset
        height: childrenRect.height
    }
}
