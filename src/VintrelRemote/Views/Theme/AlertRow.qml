import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One active alert: its kind's symbol in its tint, the Mac (when shown), the
// message and since when it holds. A click asks for the Mac's page.
HoverRow {
    id: row
    // What alertRowMap gives: macName, message, since, icon, tint, showMac.
    required property var alert
    signal clicked()

    objectName: "alertRow:" + alert.id
    radius: 10
    implicitHeight: line.implicitHeight + 16
    readonly property color tint: Theme[alert.tint]

    RowLayout {
        id: line
        x: 8
        y: 8
        width: row.width - 16
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            radius: 15
            color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.15)
            Icon { anchors.centerIn: parent; name: row.alert.icon; size: 13; color: row.tint }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                visible: row.alert.showMac
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: row.alert.macName
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.label
            }
            Text {
                objectName: "message"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: row.alert.message
                textFormat: Text.PlainText
                font.pointSize: Theme.points(12.5)
                color: row.alert.showMac ? Theme.textSecondary : Theme.label
            }
        }
        Text {
            text: row.alert.since
            textFormat: Text.PlainText
            font.pointSize: Theme.points(11.5)
            color: Theme.textTertiary
        }
        Icon {
            visible: row.alert.showMac
            name: "chevron.right"
            size: 11
            color: Theme.textTertiary
        }
    }
    TapHandler { onTapped: row.clicked() }
}
