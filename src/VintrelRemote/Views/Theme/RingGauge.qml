import QtQuick
import QtQuick.Shapes
import VintrelRemote.Theme

// A ring on the track colour whose arc runs clockwise from the top, in the
// level colour unless `tint` is given, with any content in its middle.
Item {
    id: ring
    required property var fraction
    property var tint: undefined
    property real lineWidth: 6
    default property alias center: middle.data

    property real shown: Indicators.ringFraction(fraction)
    Behavior on shown {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: 500; easing.type: Easing.OutQuad }
    }
    readonly property real radius: Math.max(0, Math.min(width, height) / 2 - lineWidth / 2)

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.track
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.radius; radiusY: ring.radius
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            objectName: "progress"
            // A zero-length arc with round caps would still show a dot.
            strokeColor: ring.shown > 0 ? (ring.tint !== undefined ? ring.tint : Theme[Indicators.levelRole(ring.fraction)]) : "transparent"
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.radius; radiusY: ring.radius
                startAngle: -90; sweepAngle: 360 * Indicators.screenArc(ring.shown, ring.radius)
            }
        }
    }
    Item {
        id: middle
        anchors.fill: parent
        anchors.margins: ring.lineWidth / 2
    }
}
