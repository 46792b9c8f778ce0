import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The disk panel: every volume's fill level and rate, and the processes
// reading or writing now.
ColumnLayout {
    id: panel
    property alias macID: vitals.macID
    property alias console: vitals.console
    readonly property var disk: vitals.disk

    spacing: 16
    VitalsPanelModel { id: vitals }

    Card {
        objectName: "volumesCard"
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 14
            CardTitle {
                Layout.fillWidth: true
                title: "Volumes"
                icon: "internaldrive"
                note: "Available includes space macOS can free by itself"
            }
            Text {
                visible: panel.disk.volumes.length === 0
                text: "Reading volumes\u2026"
                font.pixelSize: 12
                color: Theme.textTertiary
            }
            Repeater {
                model: panel.disk.volumes
                DiskVolume { Layout.fillWidth: true }
            }
        }
    }
    Card {
        objectName: "activityCard"
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            CardTitle {
                Layout.fillWidth: true
                title: "What is using the disk"
                icon: "arrow.up.arrow.down"
                DiskRates { read: panel.disk.read; write: panel.disk.write }
            }
            Text {
                visible: panel.disk.activity.length === 0
                text: "Nothing is reading or writing much right now."
                font.pixelSize: 12
                color: Theme.textTertiary
            }
            Repeater {
                model: panel.disk.activity
                HoverRow {
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: line.implicitHeight + 10
                    radius: 8
                    RowLayout {
                        id: line
                        x: 8; y: 5
                        width: parent.width - 16
                        spacing: 12
                        Text { text: modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 13; font.family: Theme.roundedFamily; color: Theme.label }
                        Text { Layout.fillWidth: true; text: "PID " + modelData.pid; font.family: "monospace"; font.pixelSize: 11; color: Theme.textTertiary }
                        Text { Layout.preferredWidth: 110; horizontalAlignment: Text.AlignRight; text: modelData.read; font.pixelSize: 12; font.family: Theme.roundedFamily; color: Theme.teal }
                        Text { Layout.preferredWidth: 110; horizontalAlignment: Text.AlignRight; text: modelData.write; font.pixelSize: 12; font.family: Theme.roundedFamily; color: Theme.warning }
                    }
                }
            }
        }
    }
}
