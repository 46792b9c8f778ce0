import QtQuick
import VintrelRemote.Theme

// A list row that lights up in the hover colour under the pointer, fading in
// and out over 0.12 s. It adds no padding of its own.
Item {
    id: row
    property real radius: 10
    readonly property bool hovering: hover.hovered
    default property alias content: holder.data

    // Its natural size is its content's own, never where the content was
    // put: every row's content takes its width from the row, so a layout
    // that sized the row from that would chase its own result (rows then
    // piled up on one line, and a later resize crashed inside the layout).
    implicitWidth: natural("implicitWidth")
    implicitHeight: natural("implicitHeight")

    function natural(size) {
        let largest = 0
        for (let index = 0; index < holder.children.length; ++index) largest = Math.max(largest, holder.children[index][size])
        return largest
    }

    Rectangle {
        objectName: "highlight"
        anchors.fill: parent
        radius: row.radius
        color: Theme.hover
        opacity: row.hovering ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    HoverHandler { id: hover }
}
