import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// One listening port: number, address, process, and Tunnel (or Active once
// a tunnel to it is open), over a divider.
Item {
    id: row
    required property QtObject sheetModel
    required property int port
    required property string portText
    required property string address
    required property string processName
    required property string buttonTitle
    required property string tooltip
    required property bool canTunnel
    implicitHeight: line.implicitHeight + 14 + 1

    HoverRow {
        width: parent.width
        height: parent.height - 1
        radius: 0
    }
    RowLayout {
        id: line
        x: 12
        y: 7
        width: parent.width - 24
        spacing: 0
        Text {
            Layout.preferredWidth: 70
            text: row.portText
            textFormat: Text.PlainText
            font.family: "monospace"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.label
        }
        Text {
            Layout.preferredWidth: 120
            text: row.address
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: "monospace"
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Text {
            Layout.fillWidth: true
            text: row.processName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.label
        }
        Item {
            Layout.preferredWidth: 96
            implicitHeight: button.implicitHeight
            SecondaryButton {
                id: button
                objectName: "tunnelButton:" + row.portText
                anchors.right: parent.right
                compact: true
                text: row.buttonTitle
                enabled: row.canTunnel
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: row.tooltip
                ToolTip.delay: 500
                hoverEnabled: true
                onClicked: row.sheetModel.open(row.port)
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }
}
