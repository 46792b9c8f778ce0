import QtQuick
import VintrelRemote.Theme

// One panel kind in the chip row: the gradient when chosen, the card colour
// under the pointer, else the window colour.
Rectangle {
    id: chip
    required property string key
    required property string symbol
    property bool selected: false
    signal clicked()

    objectName: "chip_" + key
    implicitWidth: row.implicitWidth + 24
    implicitHeight: 30
    radius: height / 2
    color: hover.hovered ? Theme.surface : Theme.background
    border.width: selected ? 0 : 1
    border.color: Theme.border

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        visible: chip.selected
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.accent }
            GradientStop { position: 1; color: Theme.accentEnd }
        }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            size: 13
            color: label.color
        }
        Text {
            id: label
            text: chip.key
            font.pixelSize: 13
            font.weight: chip.selected ? Font.DemiBold : Font.Medium
            color: chip.selected ? Theme.onAccent : hover.hovered ? Theme.label : Theme.textSecondary
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: chip.clicked() }
}
