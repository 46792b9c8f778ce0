import QtQuick
import VintrelRemote.Theme

// A pulsing dot: a ring grows from 40 % to full size while fading, every
// 1.6 s, in step with every other live dot. Still while motion is reduced.
Item {
    id: live
    property color color: Theme.good
    property real phase: Indicators.liveDotPhase()

    width: 12
    height: 12
    Accessible.ignored: true

    // Steps with the window's other decorations, on one frame clock, and
    // not while its window cannot be seen.
    FrameTicks {
        objectName: "pulse"
        running: !Theme.reduceMotion
        onTicked: live.phase = Indicators.liveDotPhase()
    }
    Connections {
        target: Theme
        function onReduceMotionChanged() { live.phase = Indicators.liveDotPhase() }
    }

    Rectangle {
        objectName: "ring"
        anchors.centerIn: parent
        width: 12
        height: 12
        radius: 6
        color: Qt.rgba(live.color.r, live.color.g, live.color.b, 0.35)
        scale: 0.4 + 0.6 * live.phase
        opacity: Theme.reduceMotion ? 0 : 1 - live.phase
    }
    Rectangle {
        anchors.centerIn: parent
        width: 6
        height: 6
        radius: 3
        color: live.color
    }
}
