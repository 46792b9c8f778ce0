import QtQuick
import QtQuick.Shapes
import VintrelRemote.Theme

// A small line chart of recent values, first at the leading edge, with an
// optional soft fill under the line. Fewer than two values draw nothing.
Shape {
    id: spark
    required property var values
    property var maximum: undefined
    property color color: Theme.accent
    property bool filled: false
    property real lineWidth: 1.5

    readonly property var points: Indicators.sparkline(values, maximum, width, height)
    readonly property var area: filled ? Indicators.sparklineArea(values, maximum, width, height) : []
    Accessible.ignored: true

    ShapePath {
        strokeColor: "transparent"
        fillGradient: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: spark.height
            GradientStop { position: 0; color: Qt.rgba(spark.color.r, spark.color.g, spark.color.b, 0.28) }
            GradientStop { position: 1; color: Qt.rgba(spark.color.r, spark.color.g, spark.color.b, 0.02) }
        }
        PathPolyline { path: spark.area }
    }
    ShapePath {
        strokeColor: spark.points.length > 1 ? spark.color : "transparent"
        strokeWidth: spark.lineWidth
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        PathPolyline { path: spark.points }
    }
}
