import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One metric of a Mac at a glance: its label and percentage over a thin bar,
// both coloured by level; an em dash and an empty bar without a reading.
ColumnLayout {
    id: metric
    required property string label
    required property var fraction
    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            Layout.alignment: Qt.AlignBaseline
            text: metric.label
            textFormat: Text.PlainText
            font.pointSize: Theme.points(11.5)
            color: Theme.textSecondary
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 2 }
        PercentLabel {
            Layout.alignment: Qt.AlignBaseline
            fraction: metric.fraction
            size: 13
        }
    }
    UsageBar {
        Layout.fillWidth: true
        fraction: metric.fraction
        barHeight: 5
    }
}
