import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A process's name and figure over a thin bar of its share.
ColumnLayout {
    id: row
    required property string name
    required property string value
    required property real fraction
    required property color tint
    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        Text { Layout.fillWidth: true; elide: Text.ElideRight; text: row.name; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.label }
        LiveNumber { value: row.value; font.pixelSize: 12; font.family: Theme.roundedFamily; color: Theme.textSecondary }
    }
    UsageBar {
        Layout.fillWidth: true
        fraction: Math.max(0.01, row.fraction)
        barHeight: 3
        tint: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.8)
    }
}
