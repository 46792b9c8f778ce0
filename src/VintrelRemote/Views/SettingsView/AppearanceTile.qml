import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One appearance choice: a miniature console window (light, dark, or both
// split on the diagonal for System) over its caption.
Rectangle {
    id: tile
    required property var tile
    signal clicked()
    objectName: "appearanceTile_" + tile.tile.value

    implicitHeight: stack.implicitHeight + 20
    radius: 12
    color: hover.hovered ? Theme.hover : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: tile.tile.title + " appearance"
    Accessible.checked: tile.tile.selected

    ColumnLayout {
        id: stack
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 10
        Item {
            Layout.fillWidth: true
            implicitHeight: 92
            Rectangle {
                id: frame
                anchors.fill: parent
                radius: 9
                clip: true
                color: "transparent"
                MiniWindow {
                    anchors.fill: parent
                    mode: tile.tile.value
                }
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
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            Icon {
                name: tile.tile.symbol
                size: 13
                color: tile.tile.selected ? Theme.accent : Theme.textSecondary
            }
            Text {
                text: tile.tile.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: tile.tile.selected ? Font.DemiBold : Font.Medium
                color: Theme.label
            }
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: tile.clicked() }
    TabStop {
        cornerRadius: tile.radius
        onPressed: tile.clicked()
    }
}
