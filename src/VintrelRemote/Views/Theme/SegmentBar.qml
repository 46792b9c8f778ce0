import QtQuick
import VintrelRemote.Theme

// One bar split into coloured parts of a total: each part takes its share of
// the width less the 2-point gap after it; what the parts leave is track.
// `parts` is a list of {value, color}.
Item {
    id: bar
    required property var parts
    required property real total

    implicitHeight: 8
    readonly property var widths: Indicators.segmentWidths(parts.map(p => p.value), total, width)

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: Theme.track
        clip: true

        Row {
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height
            spacing: 2
            Repeater {
                model: bar.parts.length
                Rectangle {
                    required property int index
                    objectName: "segment" + index
                    height: parent.height
                    radius: 2
                    color: bar.parts[index].color
                    // Eased to a new reading, drawn in the steps the screen shows.
                    property real shownWidth: bar.widths[index] ?? 0
                    Behavior on shownWidth {
                        enabled: !Theme.reduceMotion
                        NumberAnimation { duration: 450; easing.type: Easing.OutQuad }
                    }
                    width: Indicators.screenLength(shownWidth)
                }
            }
        }
    }
}
