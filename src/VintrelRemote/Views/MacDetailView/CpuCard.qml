import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// Total CPU in a ring, the chip, cores, load, user and system shares, the
// thermal warning and a bar per core.
Card {
    id: cpuCard
    required property var card
    fill: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 16
        CardTitle { title: "CPU"; icon: "cpu"; note: cpuCard.card.note ?? "" }
        // Held to the card's width: a narrow card wraps the thermal line and
        // shortens the chip's name instead of pushing its columns past the edge.
        RowLayout {
            Layout.fillWidth: true
            spacing: 18
            RingGauge {
                width: 86; height: 86
                fraction: cpuCard.card.total
                lineWidth: 8
                PercentLabel { anchors.centerIn: parent; fraction: cpuCard.card.total; size: 18; weight: Font.Bold; colored: false }
            }
            ColumnLayout {
                spacing: 5
                Layout.fillWidth: true
                Text { Layout.fillWidth: true; elide: Text.ElideRight; text: cpuCard.card.chip ?? ""; textFormat: Text.PlainText; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.label }
                Text { visible: text !== ""; text: cpuCard.card.cores ?? ""; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.textSecondary }
                Text { objectName: "loadLine"; visible: text !== ""; text: cpuCard.card.load ?? ""; textFormat: Text.PlainText; font.pixelSize: 12; font.family: "monospace"; color: Theme.textSecondary }
                Row {
                    visible: (cpuCard.card.user ?? "") !== ""
                    spacing: 12
                    Text { text: cpuCard.card.user ?? ""; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.textTertiary }
                    Text { text: cpuCard.card.system ?? ""; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.textTertiary }
                }
                RowLayout {
                    visible: (cpuCard.card.thermal ?? "") !== ""
                    Layout.fillWidth: true
                    spacing: 4
                    Icon { Layout.alignment: Qt.AlignTop; name: "thermometer.high"; size: 12; color: Theme.warning }
                    Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: cpuCard.card.thermal ?? ""; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.warning }
                }
            }
        }
        ColumnLayout {
            visible: (cpuCard.card.perCore ?? []).length > 0
            Layout.fillWidth: true
            spacing: 8
            Eyebrow { text: "PER CORE" }
            GridLayout {
                objectName: "perCore"
                Layout.fillWidth: true
                columns: cpuCard.card.columns ?? 1
                columnSpacing: 14
                rowSpacing: 6
                Repeater {
                    model: (cpuCard.card.perCore ?? []).length
                    RowLayout {
                        required property int index
                        readonly property var modelData: cpuCard.card.perCore[index] ?? ({ index: "", fraction: 0, text: "" })
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.minimumWidth: 10
                        spacing: 8
                        Text { Layout.preferredWidth: 16; horizontalAlignment: Text.AlignRight; text: modelData.index; font.pixelSize: 10; font.family: "monospace"; color: Theme.textTertiary }
                        UsageBar { Layout.fillWidth: true; fraction: modelData.fraction; barHeight: 5 }
                        Text { Layout.preferredWidth: 34; horizontalAlignment: Text.AlignRight; text: modelData.text; font.pixelSize: 10; font.family: "monospace"; color: Theme.textSecondary }
                    }
                }
            }
        }
    }
}
