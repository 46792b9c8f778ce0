import QtQuick
import VintrelRemote.Theme

// One legend entry: a swatch (none without a colour), its label and figure.
Row {
    id: legend
    required property string role
    required property string label
    required property string value
    spacing: 6
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 8; height: 8; radius: 2
        color: legend.role === "" ? "transparent" : Theme.role(legend.role)
    }
    Text { text: legend.label; font.pixelSize: 12; color: Theme.textSecondary }
    LiveNumber { value: legend.value; font.pixelSize: 12; color: Theme.label }
}
