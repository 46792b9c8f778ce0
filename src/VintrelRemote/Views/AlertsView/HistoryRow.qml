import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// An alert that cleared: its kind, the Mac, the message and end note, when it
// held and how long. A click opens the Mac's page while it is still paired.
HoverRow {
    id: row
    // What the alerts model gives: macName, message, endNote, span, lasted,
    // tooltip, icon, tint.
    required property var record
    signal clicked()

    objectName: "historyRow:" + record.id
    radius: 10
    implicitHeight: line.implicitHeight + 16
    readonly property color tint: Theme[record.tint]

    ToolTip.visible: hovering
    ToolTip.delay: 600
    ToolTip.text: record.tooltip

    RowLayout {
        id: line
        x: 8
        y: 8
        width: row.width - 16
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            Layout.alignment: Qt.AlignVCenter
            radius: 15
            color: Theme.track
            Icon {
                anchors.centerIn: parent
                name: row.record.icon
                size: 13
                color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.75)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                spacing: 6
                Text {
                    Layout.maximumWidth: line.width / 2
                    elide: Text.ElideRight
                    text: row.record.macName
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.label
                }
                Pill {
                    text: "Cleared"
                    textColor: Theme.good
                    background: Qt.rgba(Theme.good.r, Theme.good.g, Theme.good.b, 0.12)
                }
            }
            Text {
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: row.record.message
                textFormat: Text.PlainText
                font.pointSize: Theme.points(12.5)
                color: Theme.textSecondary
            }
            Text {
                visible: row.record.endNote !== ""
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: row.record.endNote
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.textTertiary
            }
        }
        ColumnLayout {
            spacing: 2
            Text {
                objectName: "span"
                Layout.alignment: Qt.AlignRight
                text: row.record.span
                font.pointSize: Theme.points(11.5)
                color: Theme.textSecondary
            }
            Text {
                objectName: "lasted"
                Layout.alignment: Qt.AlignRight
                text: row.record.lasted
                font.pixelSize: 11
                color: Theme.textTertiary
            }
        }
    }
    TapHandler { onTapped: row.clicked() }
}
