import QtQuick
import VintrelRemote.Theme

// A horizontal usage bar on the track colour. The fill takes the level
// colour unless `tint` is given; any reading shows at least a round dot.
Item {
    id: bar
    required property var fraction
    property var tint: undefined
    property real barHeight: 6
    // Eased to a new reading, drawn in the steps the screen shows.
    property real fillWidth: Indicators.barFill(fraction, height, width)
    Behavior on fillWidth {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: 450; easing.type: Easing.OutQuad }
    }

    implicitHeight: barHeight
    height: barHeight
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Format.percent(fraction)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.track
    }
    Rectangle {
        objectName: "fill"
        height: parent.height
        radius: height / 2
        width: Indicators.screenLength(bar.fillWidth)
        color: bar.tint !== undefined ? bar.tint : Theme[Indicators.levelRole(bar.fraction)]
    }
}
