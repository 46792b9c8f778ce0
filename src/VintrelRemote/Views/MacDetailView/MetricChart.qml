import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.MacDetailView

// One chart card: title, legend, average and peak, and the plot or its note.
Card {
    id: card
    required property var history
    required property var figures
    readonly property var f: figures ?? ({ legend: [], empty: true, index: -1 })

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        CardTitle {
            title: card.f.title
            icon: card.f.icon
            Row {
                spacing: 10
                // Counted: the figures come anew with every reading, and a
                // new list would make the repeater build its items again.
                Repeater {
                    model: card.f.legend.length
                    Row {
                        required property int index
                        readonly property var modelData: card.f.legend[index] ?? ({ metric: "", title: "" })
                        spacing: 5
                        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 7; height: 7; radius: 3.5; color: Theme[Indicators.metricRole(modelData.metric)] }
                        Text { text: modelData.title; font.pixelSize: 11; color: Theme.textSecondary }
                    }
                }
                Text { objectName: "average"; visible: text !== ""; text: card.f.average; font.pixelSize: 11; color: Theme.textTertiary }
                Text { objectName: "peak"; visible: text !== ""; text: card.f.peak; font.pixelSize: 11; color: Theme.textTertiary }
            }
        }
        HistoryChart {
            id: chart
            objectName: "chart" + card.f.index
            visible: !card.f.empty
            Layout.fillWidth: true
            Layout.preferredHeight: 170
            model: card.history
            chart: card.f.index

            HoverLabel {
                label: chart.hoverLabel
                visible: chart.hoverLabel.date !== undefined
                x: Math.max(0, Math.min(chart.width - width, chart.hoverX - width / 2))
                y: chart.plotTop - height
            }
        }
        Text {
            objectName: "emptyNote"
            visible: card.f.empty
            Layout.fillWidth: true
            Layout.minimumHeight: 150
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: card.f.emptyNote
            font.pixelSize: 12
            color: Theme.textTertiary
        }
    }
}
