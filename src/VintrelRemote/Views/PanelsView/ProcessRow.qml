import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One process: a click inspects it, "Quit…" and the context menu quit it.
HoverRow {
    id: row
    required property int index
    required property string name
    required property string executable
    required property string pid
    required property string user
    required property string cpu
    required property string memory
    required property string running
    required property string help
    required property QtObject host
    // One menu serves every row: a menu per row would be made 200 times on each list.
    signal menuAsked(int index)

    objectName: "processRow"
    radius: 0
    implicitHeight: 44
    TapHandler { onTapped: row.host.inspectRow(row.index) }
    TapHandler { acceptedButtons: Qt.RightButton; onTapped: row.menuAsked(row.index) }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 0
        Column {
            Layout.fillWidth: true
            spacing: 1
            Text { width: parent.width; text: row.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 13; color: Theme.label }
            Text { width: parent.width; text: row.executable; textFormat: Text.PlainText; elide: Text.ElideMiddle; font.family: "monospace"; font.pixelSize: 10; color: Theme.textTertiary }
        }
        Text { Layout.preferredWidth: 70; text: row.pid; font.family: "monospace"; font.pixelSize: 12; color: Theme.textSecondary }
        Text { Layout.preferredWidth: 100; text: row.user; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 12; color: Theme.textSecondary }
        Text { Layout.preferredWidth: 70; horizontalAlignment: Text.AlignRight; text: row.cpu; font.pixelSize: 12; color: Theme.label }
        Text { Layout.preferredWidth: 90; horizontalAlignment: Text.AlignRight; text: row.memory; font.pixelSize: 12; color: Theme.label }
        Text { Layout.preferredWidth: 90; horizontalAlignment: Text.AlignRight; text: row.running; font.pixelSize: 12; color: Theme.textSecondary }
        Item {
            Layout.preferredWidth: 90
            implicitHeight: quit.implicitHeight
            TipButton {
                id: quit
                objectName: "quitButton"
                anchors.right: parent.right
                text: "Quit\u2026"
                usable: row.host.actionsAllowed
                help: row.help
                onClicked: row.host.quitRow(row.index, false)
            }
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
}
