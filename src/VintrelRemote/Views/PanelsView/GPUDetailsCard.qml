import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// What the driver and the Metal device say about the GPU shown, one row per
// known fact.
Card {
    id: card
    required property string note
    required property var rows   // label, value

    objectName: "detailsCard"
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        CardTitle { Layout.bottomMargin: 6; title: "Details"; icon: "info.circle"; note: card.note }
        Repeater {
            model: card.rows
            ColumnLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 0
                Rectangle { visible: index > 0; Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
                InfoRow { label: modelData.label; value: modelData.value }
            }
        }
    }
}
