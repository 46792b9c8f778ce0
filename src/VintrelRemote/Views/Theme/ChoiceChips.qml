import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A labelled row of capsule chips choosing one value. `chips` is a list of
// {title, selected} made by the caller's model; a click reports the chip's
// index, and the caller writes the value where it lives.
RowLayout {
    id: chips
    required property string label
    required property var chips
    property bool isEnabled: true
    signal chosen(int index)

    Layout.leftMargin: 40
    spacing: 8
    opacity: isEnabled ? 1 : 0.4
    Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 150; easing.type: Easing.OutQuad } }

    Text {
        Layout.preferredWidth: 90
        text: chips.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        color: Theme.textSecondary
    }
    Row {
        spacing: 6
        Repeater {
            model: chips.chips
            delegate: Rectangle {
                id: chip
                required property var modelData
                required property int index
                readonly property bool selected: modelData.selected
                objectName: "chip" + index
                width: chipText.implicitWidth + 20
                height: chipText.implicitHeight + 8
                radius: height / 2
                color: Theme.surfaceAlt
                border.color: selected ? "transparent" : Theme.border
                border.width: 1
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    opacity: chip.selected ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 150; easing.type: Easing.OutQuad } }
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.accent }
                        GradientStop { position: 1; color: Theme.accentEnd }
                    }
                }
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: chip.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: chip.selected ? Font.DemiBold : Font.Medium
                    color: chip.selected ? Theme.onAccent : Theme.label
                }
                TapHandler {
                    enabled: chips.isEnabled
                    onTapped: chips.chosen(chip.index)
                }
                Accessible.role: Accessible.RadioButton
                Accessible.name: chip.modelData.title
                Accessible.checked: chip.selected
            }
        }
    }
}
