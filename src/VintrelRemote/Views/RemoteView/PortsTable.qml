import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// The filter with the count of listening ports, over the table of ports a
// tunnel may be opened to.
ColumnLayout {
    id: table
    required property QtObject model
    Layout.fillWidth: true
    spacing: 8

    component Heading: Text {
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.7
        color: Theme.textSecondary
    }

    RowLayout {
        Layout.fillWidth: true
        SearchBox {
            objectName: "portFilter"
            prompt: "Filter by port or process"
            text: table.model.filter
            onTextChanged: table.model.filter = text
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "listeningCount"
            text: table.model.listeningText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textSecondary
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 30 + 220
        radius: 12
        color: Theme.surface
        clip: true

        Rectangle {
            id: header
            width: parent.width
            height: 30
            color: Theme.surfaceAlt
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 0
                Heading { text: "PORT"; Layout.preferredWidth: 70 }
                Heading { text: "ADDRESS"; Layout.preferredWidth: 120 }
                Heading { text: "PROCESS"; Layout.fillWidth: true }
                Item { Layout.preferredWidth: 96 }
            }
        }
        ListView {
            objectName: "portList"
            anchors.top: header.bottom
            width: parent.width
            height: 220
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: table.model.ports
            delegate: PortRow { width: ListView.view.width; sheetModel: table.model }
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Text {
                objectName: "emptyText"
                visible: text !== ""
                x: 16
                y: 16
                width: parent.width - 32
                text: table.model.emptyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.textTertiary
            }
        }
        // The outline over the clipped rows.
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            radius: 12
            border.color: Theme.border
            border.width: 1
        }
    }
}
