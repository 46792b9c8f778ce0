import QtQuick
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
    // The columns sit at fixed places, the process column taking what the
    // others leave: a new list changes the texts and lays out nothing.
    Item {
        id: cells
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        readonly property real rest: width - 510
        Column {
            width: cells.rest
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text { width: parent.width; text: row.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 13; color: Theme.label }
            Text { width: parent.width; text: row.executable; textFormat: Text.PlainText; elide: Text.ElideMiddle; font.family: "monospace"; font.pixelSize: 10; color: Theme.textTertiary }
        }
        Text { x: cells.rest; width: 70; anchors.verticalCenter: parent.verticalCenter; text: row.pid; font.family: "monospace"; font.pixelSize: 12; color: Theme.textSecondary }
        Text { x: cells.rest + 70; width: 100; anchors.verticalCenter: parent.verticalCenter; text: row.user; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 12; color: Theme.textSecondary }
        Text { x: cells.rest + 170; width: 70; anchors.verticalCenter: parent.verticalCenter; horizontalAlignment: Text.AlignRight; text: row.cpu; font.pixelSize: 12; color: Theme.label }
        Text { x: cells.rest + 240; width: 90; anchors.verticalCenter: parent.verticalCenter; horizontalAlignment: Text.AlignRight; text: row.memory; font.pixelSize: 12; color: Theme.label }
        Text { x: cells.rest + 330; width: 90; anchors.verticalCenter: parent.verticalCenter; horizontalAlignment: Text.AlignRight; text: row.running; font.pixelSize: 12; color: Theme.textSecondary }
        TipButton {
            id: quit
            objectName: "quitButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Quit\u2026"
            usable: row.host.actionsAllowed
            help: row.help
            onClicked: row.host.quitRow(row.index, false)
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
}
