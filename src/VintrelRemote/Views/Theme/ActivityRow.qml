import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One action this console took: whether it went through, what was done, how
// it ended (after the Mac's name when shown) and when.
Item {
    id: row
    // What activityRowMap gives: event, detail, date, icon, tint.
    required property var entry

    objectName: "activityRow:" + entry.id
    implicitHeight: line.implicitHeight + 16

    RowLayout {
        id: line
        x: 8
        y: 8
        width: row.width - 16
        spacing: 12
        Icon {
            objectName: "outcomeIcon"
            name: row.entry.icon
            size: 16
            color: Theme[row.entry.tint]
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: row.entry.event
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.label
            }
            Text {
                objectName: "detail"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: row.entry.detail
                textFormat: Text.PlainText
                font.pointSize: Theme.points(11.5)
                color: Theme.textSecondary
            }
        }
        Text {
            text: row.entry.date
            textFormat: Text.PlainText
            font.pointSize: Theme.points(11.5)
            color: Theme.textTertiary
        }
    }
}
