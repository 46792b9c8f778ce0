import QtQuick
import VintrelRemote.Theme

// A compact segmented picker. `options` is a list of {value, title};
// choosing a segment sets `selection` (also when it was already chosen) and
// emits `activated`, so a caller can write the value back where it lives.
Rectangle {
    id: choice
    required property var options
    property var selection
    property bool compact: false
    signal activated(var value)

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: (compact ? 22 : 26) + 6
    radius: 10
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    Row {
        id: segments
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: choice.options
            delegate: Rectangle {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === choice.selection
                objectName: "segment" + index
                width: label.implicitWidth + (choice.compact ? 20 : 28)
                height: choice.compact ? 22 : 26
                radius: 7
                color: "transparent"
                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    visible: segment.selected
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.accent }
                        GradientStop { position: 1; color: Theme.accentEnd }
                    }
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: segment.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: choice.compact ? 12 : 13
                    font.weight: segment.selected ? Font.DemiBold : Font.Medium
                    color: segment.selected ? Theme.onAccent : Theme.textSecondary
                }
                TapHandler {
                    onTapped: {
                        choice.selection = segment.modelData.value
                        choice.activated(segment.modelData.value)
                    }
                }
                Accessible.role: Accessible.Button
                Accessible.name: segment.modelData.title
                Accessible.checked: segment.selected
            }
        }
    }
}
