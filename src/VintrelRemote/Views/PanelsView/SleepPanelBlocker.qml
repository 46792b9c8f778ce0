import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One power assertion: the process, what it holds and for how long, and
// what the Mac found out about it, each finding badged by how sure it is.
Rectangle {
    id: blocker
    required property var modelData   // process, pid, pill, pillRole, line, findings
    objectName: "blocker"
    implicitHeight: column.implicitHeight + 20
    radius: 10
    color: Theme.surfaceAlt

    ColumnLayout {
        id: column
        x: 10; y: 10
        width: blocker.width - 20
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: blocker.modelData.process
                textFormat: Text.PlainText
                font.pixelSize: 13; font.weight: Font.DemiBold
                color: Theme.label
            }
            Text {
                text: blocker.modelData.pid
                textFormat: Text.PlainText
                font.family: "monospace"; font.pixelSize: 11
                color: Theme.textTertiary
            }
            Item { Layout.fillWidth: true }
            Pill {
                objectName: "pill"
                readonly property color fill: Theme[blocker.modelData.pillFill]
                text: blocker.modelData.pill
                textColor: Theme[blocker.modelData.pillRole]
                background: Qt.rgba(fill.r, fill.g, fill.b, fill.a * blocker.modelData.pillFillOpacity)
            }
        }
        Text {
            Layout.fillWidth: true
            text: blocker.modelData.line
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Repeater {
            model: blocker.modelData.findings
            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 6
                Text {
                    Layout.preferredWidth: 48
                    Layout.alignment: Qt.AlignTop
                    text: modelData.badge
                    textFormat: Text.PlainText
                    font.pixelSize: 11; font.weight: Font.DemiBold
                    color: Theme[modelData.role]
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.label
                }
            }
        }
    }
}
