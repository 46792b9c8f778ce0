import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The virtual machines, then the processes that host them.
Card {
    id: card
    required property string note
    required property var rows   // label, value, goodDot
    objectName: "machinesCard"

    CardTitle { title: "Virtual machines"; icon: "server.rack"; note: card.note }
    Repeater {
        model: card.rows
        ColumnLayout {
            id: entry
            required property var modelData
            Layout.fillWidth: true
            spacing: 0
            InfoRow {
                label: entry.modelData.label
                value: entry.modelData.value
                dot: entry.modelData.goodDot ? Theme.good : "transparent"
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
        }
    }
}
