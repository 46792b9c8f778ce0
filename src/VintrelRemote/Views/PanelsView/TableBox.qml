import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A panel table: a caption band of fixed columns on the subtle surface, then
// the rows, all clipped to one card. A column of width 0 takes the rest.
Rectangle {
    id: box
    required property var columns   // [{ title, width, trailing }]
    default property alias rows: body.data

    Layout.fillWidth: true
    implicitHeight: caption.height + body.implicitHeight + 2
    radius: 12
    color: Theme.surface
    border.color: Theme.border
    clip: true

    TableCaption {
        id: caption
        x: 1; y: 1
        width: parent.width - 2
        columns: box.columns
    }
    ColumnLayout {
        id: body
        x: 1
        y: caption.height + 1
        width: parent.width - 2
        spacing: 0
    }
}
