import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One power reading: label, bar and watts in columns that line up across
// the card.
RowLayout {
    id: row
    required property var bar   // label, fill, value, role

    objectName: "powerBar_" + bar.label
    Layout.fillWidth: true
    spacing: 10
    Text {
        Layout.preferredWidth: 104
        text: row.bar.label
        font.pixelSize: 12
        color: Theme.textSecondary
    }
    UsageBar {
        Layout.fillWidth: true
        fraction: row.bar.fill
        tint: Theme[row.bar.role]
    }
    LiveNumber {
        objectName: "watts"
        Layout.preferredWidth: 92
        horizontalAlignment: Text.AlignRight
        value: row.bar.value
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.family: Theme.roundedFamily
        color: Theme.label
    }
}
