import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The busiest processes of one measure, each with its figure and "Quit…".
// Rows stay at their place: a re-ordered list puts the new process there.
Card {
    id: table
    required property string title
    required property string note
    required property var rows
    required property QtObject host

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        CardTitle { Layout.fillWidth: true; title: table.title; icon: "list.bullet"; note: table.note }
        Text {
            visible: table.rows.length === 0
            text: "Measuring\u2026 the first figures arrive after two readings."
            font.pixelSize: 12
            color: Theme.textTertiary
        }
        Repeater {
            model: table.rows.length
            HoverRow {
                required property int index
                readonly property var row: table.rows[index]
                Layout.fillWidth: true
                implicitHeight: line.implicitHeight + 12
                radius: 8
                RowLayout {
                    id: line
                    x: 8; y: 6
                    width: parent.width - 16
                    spacing: 12
                    Text {
                        Layout.maximumWidth: line.width * 0.6
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: Theme.label
                    }
                    Text { text: "PID " + row.pid; font.family: "monospace"; font.pixelSize: 11; color: Theme.textTertiary }
                    Item { Layout.fillWidth: true }
                    LiveNumber {
                        value: row.figure
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        font.family: Theme.roundedFamily
                        color: Theme.label
                    }
                    TipButton {
                        objectName: "quitButton"
                        text: "Quit\u2026"
                        usable: table.host.actionsAllowed
                        help: table.host.quitHelp
                        onClicked: table.host.quitByPID(row.pid)
                    }
                }
            }
        }
    }
}
