import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The five busiest processes and the five holding the most memory.
Card {
    id: topCard
    required property var card
    required property var detail

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14
        CardTitle {
            title: "Top processes"
            icon: "list.bullet.rectangle"
            Text {
                objectName: "openProcessVesk"
                text: "Open ProcessVesk"
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.accent
                TapHandler { onTapped: topCard.detail.openVesk("Processes") }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 28
            Repeater {
                model: 2
                ColumnLayout {
                    id: column
                    required property int index
                    readonly property var modelData: index === 0
                        ? { heading: "BUSIEST CPU", rows: topCard.card.cpu ?? [], tint: Theme.accent }
                        : { heading: "MOST MEMORY", rows: topCard.card.memory ?? [], tint: Theme.violet }
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 8
                    Eyebrow { text: column.modelData.heading }
                    Text { visible: column.modelData.rows.length === 0; text: "Measuring\u2026"; font.pixelSize: 12; color: Theme.textTertiary }
                    Repeater {
                        model: column.modelData.rows.length
                        ProcessBarRow {
                            required property int index
                            readonly property var modelData: column.modelData.rows[index] ?? ({ name: "", value: "", fraction: 0 })
                            Layout.fillWidth: true
                            name: modelData.name
                            value: modelData.value
                            fraction: modelData.fraction
                            tint: column.modelData.tint
                        }
                    }
                }
            }
        }
    }
}
