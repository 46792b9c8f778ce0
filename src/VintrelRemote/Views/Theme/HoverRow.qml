import QtQuick
import VintrelRemote.Theme

// A list row that lights up in the hover colour under the pointer, fading in
// and out over 0.12 s. It adds no padding of its own.
Item {
    id: row
    property real radius: 10
    readonly property bool hovering: hover.hovered
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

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
