import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The readings since the panel opened: the GPU's busy share and, on a Mac
// with a Neural Engine, its power; a note until two readings are in.
Card {
    id: card
    required property var history   // busy, ane, busySeries, measuring, aneSeries, busyLatest, aneLatest

    objectName: "historyCard"
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        CardTitle { title: "Since opened"; icon: "chart.xyaxis.line"; note: "at each refresh" }
        GPUSeries {
            objectName: "busySeries"
            visible: card.history.busySeries ?? false
            name: "GPU busy"
            latest: card.history.busyLatest ?? ""
            values: card.history.busy ?? []
            maximum: 1
            color: Theme.accent
        }
        Text {
            objectName: "measuring"
            visible: card.history.measuring ?? false
            text: "Measuring\u2026 the chart fills in as readings arrive."
            font.pixelSize: 12
            color: Theme.textTertiary
        }
        GPUSeries {
            objectName: "aneSeries"
            visible: card.history.aneSeries ?? false
            name: "Neural Engine power"
            latest: card.history.aneLatest ?? ""
            values: card.history.ane ?? []
            color: Theme.teal
        }
    }
}
