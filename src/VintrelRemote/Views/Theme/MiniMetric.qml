import QtQuick
import VintrelRemote.Theme

// One metric of a Mac at a glance: its label and percentage over a thin bar,
// both coloured by level; an em dash and an empty bar without a reading.
// Placed by hand, not by layouts: a Mac card holds three, and a fleet's
// first screen of cards is made within one frame. The places are the ones
// a row of the two over the bar would give: whole points, never narrower
// than the label and the percentage 6 points apart, both on one baseline.
Item {
    id: metric
    required property string label
    required property var fraction
    readonly property real least: Math.ceil(name.implicitWidth) + Math.ceil(percent.implicitWidth) + 6
    readonly property real span: Math.round(Math.max(width, least))
    readonly property real ascent: Math.max(name.baselineOffset, percent.baselineOffset)
    readonly property real figures: Math.ceil(ascent + Math.max(name.height - name.baselineOffset,
                                                                 percent.height - percent.baselineOffset))
    implicitWidth: least
    implicitHeight: figures + 6 + bar.height

    Text {
        id: name
        y: metric.ascent - baselineOffset
        text: metric.label
        textFormat: Text.PlainText
        font.pointSize: Theme.points(11.5)
        color: Theme.textSecondary
    }
    PercentLabel {
        id: percent
        x: metric.span - Math.ceil(implicitWidth)
        y: metric.ascent - baselineOffset
        fraction: metric.fraction
        size: 13
    }
    UsageBar {
        id: bar
        y: metric.figures + 6
        width: metric.span
        fraction: metric.fraction
        barHeight: 5
    }
}
