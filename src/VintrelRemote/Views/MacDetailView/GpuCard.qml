import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The primary GPU's utilisation, name, cores, memory and power, and its
// last two minutes; or why there is nothing to show.
Card {
    id: gpuCard
    required property var card
    required property var detail
    fill: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 16
        CardTitle {
            title: "GPU"
            icon: "cpu.fill"
            Text {
                objectName: "openGpuVesk"
                text: "Open GPUVesk"
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.accent
                TapHandler { onTapped: gpuCard.detail.openVesk("GPU") }
            }
        }
        Text {
            objectName: "gpuMessage"
            visible: !gpuCard.card.figures
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: gpuCard.card.message ?? ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme[gpuCard.card.messageRole ?? "textSecondary"]
        }
        RowLayout {
            visible: gpuCard.card.figures ?? false
            spacing: 18
            RingGauge {
                width: 86; height: 86
                fraction: gpuCard.card.fraction
                lineWidth: 8
                PercentLabel { anchors.centerIn: parent; fraction: gpuCard.card.fraction; size: 18; weight: Font.Bold; colored: false }
            }
            ColumnLayout {
                spacing: 5
                Layout.fillWidth: true
                Text { Layout.fillWidth: true; elide: Text.ElideRight; text: gpuCard.card.name ?? ""; textFormat: Text.PlainText; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.label }
                Text { visible: text !== ""; text: gpuCard.card.detail ?? ""; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.textSecondary }
                Text { visible: text !== ""; text: gpuCard.card.memory ?? ""; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.textSecondary }
                Row {
                    visible: gpuCard.card.hasPower ?? false
                    spacing: 12
                    Repeater {
                        model: gpuCard.card.power ?? []
                        Text { required property string modelData; text: modelData; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.textTertiary }
                    }
                }
            }
        }
        ColumnLayout {
            visible: (gpuCard.card.figures ?? false) && (gpuCard.card.trail ?? []).length >= 2
            Layout.fillWidth: true
            spacing: 6
            Eyebrow { text: "LAST TWO MINUTES" }
            Sparkline { Layout.fillWidth: true; height: 54; values: gpuCard.card.trail ?? []; maximum: 1; color: Theme.teal; filled: true }
        }
    }
}
