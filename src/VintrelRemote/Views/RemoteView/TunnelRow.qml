import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One open tunnel: its local address and remote port, its route and
// traffic (or its problem), with Copy, Open in Browser and Close.
Rectangle {
    id: row
    required property QtObject sheetModel
    required property string tunnelID
    required property string title
    required property string detail
    required property bool hasProblem
    required property bool canBrowse

    objectName: "tunnel:" + title
    Layout.fillWidth: true
    implicitHeight: line.implicitHeight + 20
    radius: 8
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        Icon {
            name: "arrow.left.arrow.right.circle.fill"
            size: 18
            color: row.hasProblem ? Theme.warning : Theme.teal
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: "monospace"
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.label
            }
            Text {
                objectName: "tunnelDetail"
                Layout.fillWidth: true
                text: row.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 11
                color: Theme.textSecondary
            }
        }
        BorderlessButton { objectName: "copyTunnel"; text: "Copy"; onClicked: row.sheetModel.copy(row.tunnelID) }
        BorderlessButton {
            objectName: "browseTunnel"
            visible: row.canBrowse
            text: "Open in Browser"
            onClicked: row.sheetModel.openInBrowser(row.tunnelID)
        }
        BorderlessButton { objectName: "closeTunnel"; text: "Close"; onClicked: row.sheetModel.close(row.tunnelID) }
    }
}
