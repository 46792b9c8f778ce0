import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A Mac whose readings show a problem that is not an alert yet.
HoverRow {
    id: row
    // macName, issue
    required property var fields
    signal clicked()

    objectName: "issueRow:" + fields.macName
    radius: 10
    implicitHeight: line.implicitHeight + 16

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
            color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.15)
            Icon { anchors.centerIn: parent; name: "exclamationmark.triangle"; size: 13; color: Theme.warning }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: row.fields.macName
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.label
            }
            Text {
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: row.fields.issue
                textFormat: Text.PlainText
                font.pointSize: Theme.points(12.5)
                color: Theme.textSecondary
            }
        }
        Text { text: "right now"; font.pointSize: Theme.points(11.5); color: Theme.textTertiary }
        Icon { name: "chevron.right"; size: 11; color: Theme.textTertiary }
    }
    TapHandler { onTapped: row.clicked() }
}
