import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One listening port, with "Free…".
HoverRow {
    id: row
    required property var modelData
    required property int index
    required property QtObject host

    radius: 0
    implicitHeight: 36
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 0
        Text { Layout.preferredWidth: 80; text: row.modelData.port; font.family: "monospace"; font.weight: Font.DemiBold; font.pixelSize: 13; color: Theme.label }
        Text { Layout.preferredWidth: 80; text: row.modelData.protocol; font.pixelSize: 13; color: Theme.textSecondary }
        Text { Layout.preferredWidth: 150; text: row.modelData.address; textFormat: Text.PlainText; elide: Text.ElideRight; font.family: "monospace"; font.pixelSize: 11; color: Theme.textSecondary }
        Text { Layout.fillWidth: true; text: row.modelData.process; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 13; color: Theme.label }
        Text { Layout.preferredWidth: 70; text: row.modelData.pid; font.family: "monospace"; font.pixelSize: 11; color: Theme.textTertiary }
        Item {
            Layout.preferredWidth: 90
            implicitHeight: free.implicitHeight
            TipButton {
                id: free
                objectName: "freeButton"
                anchors.right: parent.right
                text: "Free\u2026"
                usable: row.host.actionsAllowed
                help: row.host.freeHelp
                onClicked: row.host.askToFree(row.index)
            }
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
}
