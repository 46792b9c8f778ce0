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

    Rectangle {
        id: caption
        x: 1; y: 1
        width: parent.width - 2
        height: 30
        color: Theme.surfaceAlt
        radius: 11
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 0
            Repeater {
                model: box.columns
                Text {
                    required property var modelData
                    Layout.fillWidth: modelData.width === 0
                    Layout.preferredWidth: modelData.width
                    horizontalAlignment: modelData.trailing ? Text.AlignRight : Text.AlignLeft
                    text: modelData.title
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.7
                    color: Theme.textSecondary
                }
            }
        }
    }
    ColumnLayout {
        id: body
        x: 1
        y: caption.height + 1
        width: parent.width - 2
        spacing: 0
    }
}
