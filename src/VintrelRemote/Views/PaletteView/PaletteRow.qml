import QtQuick
import VintrelRemote.Theme

// One entry, with its section's heading above when it opens a section.
Item {
    id: row
    required property int index
    required property string entryID
    required property string icon
    required property string title
    required property string detail
    required property string heading
    required property bool firstHeading
    required property bool highlighted
    signal chosen(int row)

    objectName: "paletteRow:" + entryID
    implicitHeight: (heading !== "" ? headingText.implicitHeight + (firstHeading ? 6 : 12) + 4 : 0) + body.height + 2

    Text {
        id: headingText
        visible: row.heading !== ""
        x: 8 + 12
        y: row.firstHeading ? 6 : 12
        text: row.heading
        textFormat: Text.PlainText
        font.pointSize: Theme.points(10.5)
        font.weight: Font.DemiBold
        font.letterSpacing: 0.7
        color: Theme.textSecondary
    }
    Rectangle {
        id: body
        x: 8
        width: row.width - 16
        height: 18 + Math.max(titleText.implicitHeight, 20)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        radius: 9
        color: row.highlighted ? Theme.selection : "transparent"

        Icon {
            id: glyph
            x: 12 + (22 - size) / 2
            anchors.verticalCenter: parent.verticalCenter
            name: row.icon
            size: 13
            color: row.highlighted ? Theme.accent : Theme.textSecondary
        }
        Text {
            id: titleText
            x: 12 + 22 + 12
            width: Math.min(implicitWidth, body.width - x - detailText.implicitWidth - 8 - 12 - (returnGlyph.visible ? 23 : 0))
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            font.pointSize: Theme.points(13.5)
            font.weight: Font.Medium
            color: Theme.label
            elide: Text.ElideRight
        }
        Text {
            id: detailText
            anchors.right: returnGlyph.visible ? returnGlyph.left : parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: row.detail
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Icon {
            id: returnGlyph
            visible: row.highlighted
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "return"
            size: 11
            color: Theme.textTertiary
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.chosen(row.index)
        }
    }
}
