import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The one box of the console: padded content on the surface colour inside a
// 1-point border, as wide as its container offers; with `fill`, as tall too.
// Content stacks from the top-leading corner.
Rectangle {
    id: card
    property real padding: 18
    property bool fill: false
    default property alias content: column.data

    Layout.fillWidth: true
    Layout.fillHeight: fill
    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding
    radius: 14
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 0
    }
}
