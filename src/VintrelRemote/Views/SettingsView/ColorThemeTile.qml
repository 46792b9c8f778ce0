import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One colour theme: its light and dark versions side by side, drawn in the
// theme's own fixed colours, over its title and description.
Rectangle {
    id: tile
    required property var tile
    signal clicked()
    objectName: "themeTile_" + tile.tile.value

    implicitHeight: stack.implicitHeight + 16
    radius: 12
    color: hover.hovered ? Theme.hover : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: tile.tile.accessibleName
    Accessible.checked: tile.tile.selected

    component Half: Rectangle {
        id: half
        required property var colors
        color: colors.background
        Column {
            x: 8
            y: 8
            spacing: 5
            Row {
                spacing: 4
                Repeater {
                    model: [half.colors.accent, half.colors.violet, half.colors.teal]
                    delegate: Rectangle {
                        required property color modelData
                        width: 9
                        height: 9
                        radius: 4.5
                        color: modelData
                    }
                }
            }
            Rectangle {
                width: 40
                height: 5
                radius: 2.5
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: half.colors.accent }
                    GradientStop { position: 1; color: half.colors.accentEnd }
                }
            }
            Rectangle {
                width: 28
                height: 4
                radius: 2
                color: half.colors.track
            }
        }
    }

    ColumnLayout {
        id: stack
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 8
        Item {
            Layout.fillWidth: true
            implicitHeight: 58
            Item {
                anchors.fill: parent
                clip: true
                Half { x: 0; width: parent.width / 2; height: parent.height; colors: tile.tile.light; radius: 0 }
                Half { x: parent.width / 2; width: parent.width / 2; height: parent.height; colors: tile.tile.dark; radius: 0 }
            }
            // Rounds the corners off in the page's own card colour.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                radius: 13
                color: "transparent"
                border.width: 4
                border.color: hover.hovered ? Theme.hover : Theme.surface
            }
            Rectangle {
                anchors.fill: parent
                radius: 9
                color: "transparent"
                border.width: tile.tile.selected ? 2 : 1
                border.color: tile.tile.selected ? Theme.accent : Theme.border
            }
        }
        RowLayout {
            spacing: 6
            Icon {
                visible: tile.tile.selected
                name: "checkmark.circle.fill"
                size: 13
                color: Theme.accent
            }
            ColumnLayout {
                spacing: 1
                Text {
                    text: tile.tile.title
                    textFormat: Text.PlainText
                    font.pointSize: Theme.points(12.5)
                    font.weight: tile.tile.selected ? Font.DemiBold : Font.Medium
                    color: Theme.label
                }
                Text {
                    text: tile.tile.description
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.textSecondary
                }
            }
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: tile.clicked() }
}
