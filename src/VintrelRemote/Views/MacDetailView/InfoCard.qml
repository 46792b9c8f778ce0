import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A titled card of label and value rows, a divider between each two.
Card {
    id: card
    required property string title
    required property string icon
    // [{label, value, mono, dot}]; dot is a palette role name or empty.
    required property var rows

    CardTitle {
        Layout.bottomMargin: 6
        title: card.title
        icon: card.icon
    }
    Repeater {
        model: card.rows.length
        ColumnLayout {
            id: entry
            required property int index
            readonly property var modelData: card.rows[index] ?? ({ label: "", value: "", mono: false, dot: "" })
            Layout.fillWidth: true
            spacing: 0
            InfoRow {
                objectName: "infoRow"
                label: entry.modelData.label
                value: entry.modelData.value
                mono: entry.modelData.mono
                dot: entry.modelData.dot !== "" ? Theme[entry.modelData.dot] : "transparent"
            }
            Rectangle {
                visible: entry.index < card.rows.length - 1
                Layout.fillWidth: true
                height: 1
                color: Theme.divider
            }
        }
    }
}
