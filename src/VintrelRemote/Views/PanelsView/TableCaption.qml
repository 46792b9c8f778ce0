import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A panel table's caption band: the captions of its fixed columns on the
// subtle surface, rounded at the top to sit inside the table's box. A column
// of width 0 takes the rest.
Rectangle {
    id: caption
    required property var columns   // [{ title, width, trailing }]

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
            model: caption.columns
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
