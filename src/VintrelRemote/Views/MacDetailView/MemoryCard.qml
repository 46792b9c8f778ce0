import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// Memory in use with its pressure, and how it splits into app, wired,
// compressed, cached and free memory.
Card {
    id: memoryCard
    required property var card
    fill: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14
        CardTitle {
            title: "Memory"
            icon: "memorychip"
            Pill {
                visible: (memoryCard.card.pressure ?? "") !== ""
                text: memoryCard.card.pressure ?? ""
                textColor: Theme[memoryCard.card.pressureRole || "good"]
                background: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.14)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            PercentLabel { fraction: memoryCard.card.fraction; size: 26; weight: Font.Bold }
            Item { Layout.fillWidth: true }
            Text { text: memoryCard.card.caption ?? ""; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.textSecondary }
        }
        UsageBar { Layout.fillWidth: true; fraction: memoryCard.card.fraction; barHeight: 8 }
        SegmentBar {
            objectName: "memorySegments"
            visible: memoryCard.card.split ?? false
            Layout.fillWidth: true
            height: 8
            total: memoryCard.card.total ?? 0
            parts: (memoryCard.card.legend ?? []).slice(0, 4).map(p => ({ value: p.bytes, color: Theme[p.role] }))
        }
        GridLayout {
            visible: memoryCard.card.split ?? false
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 16
            rowSpacing: 8
            Repeater {
                model: (memoryCard.card.legend ?? []).length
                LegendValue {
                    required property int index
                    readonly property var modelData: memoryCard.card.legend[index] ?? ({ role: "", label: "", value: "" })
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    swatch: modelData.role === "" ? "transparent" : Theme[modelData.role]
                    label: modelData.label
                    value: modelData.value
                }
            }
        }
    }
}
