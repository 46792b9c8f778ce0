import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// The history ranges as segments; Custom opens the range editor under it.
Rectangle {
    id: picker
    required property var history
    objectName: "rangePicker"
    implicitWidth: segments.implicitWidth + 6
    implicitHeight: segments.implicitHeight + 6
    radius: 8
    color: Theme.surface
    border.color: Theme.border

    Row {
        id: segments
        x: 3
        y: 3
        spacing: 2
        Repeater {
            // A fixed count: the segments stay while their texts change.
            model: picker.history.ranges.length
            Rectangle {
                id: segment
                required property int index
                readonly property var modelData: picker.history.ranges[index]
                objectName: "range" + modelData.key
                implicitWidth: label.implicitWidth + 20
                implicitHeight: label.implicitHeight + 10
                radius: 6
                color: modelData.selected ? Theme.selection : "transparent"
                ToolTip.visible: hover.hovered
                ToolTip.text: modelData.help

                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 5
                    readonly property color ink: segment.modelData.selected ? Theme.label : Theme.textSecondary
                    Rectangle {
                        visible: segment.modelData.key === "Live"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6; height: 6; radius: 3
                        color: segment.modelData.selected ? Theme.good : Theme.textTertiary
                    }
                    Icon {
                        visible: segment.modelData.key === "Custom"
                        anchors.verticalCenter: parent.verticalCenter
                        name: "calendar"
                        size: 11
                        color: label.ink
                    }
                    Text {
                        text: segment.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: segment.modelData.selected ? Font.DemiBold : Font.Medium
                        color: label.ink
                    }
                }
                HoverHandler { id: hover }
                TapHandler {
                    onTapped: {
                        if (segment.modelData.key !== "Custom") {
                            picker.history.choose(segment.modelData.key)
                            return
                        }
                        picker.editCustom()
                    }
                }
            }
        }
    }

    // The Custom segment's tap: the editor opens attached to that segment.
    function editCustom() {
        for (let i = 0; i < segments.children.length; ++i) {
            if (segments.children[i].objectName === "rangeCustom") editor.parent = segments.children[i]
        }
        editor.open()
    }

    CustomRangeEditor {
        id: editor
        history: picker.history
    }
}
