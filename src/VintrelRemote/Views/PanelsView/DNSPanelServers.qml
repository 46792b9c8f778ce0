import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The servers the Mac asks, each with "Test" and its last answer; "Test
// all" asks every one at once with the name in the field, as typed.
Card {
    id: card
    required property DNSPanelModel host
    objectName: "serversCard"

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        CardTitle {
            title: "Servers in use"
            icon: "server.rack"
            Row {
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Test with"
                    font.pixelSize: 12
                    color: Theme.textSecondary
                }
                FieldChrome {
                    objectName: "testName"
                    width: 150
                    topPadding: 4; bottomPadding: 4
                    font.pixelSize: 12
                    placeholderText: card.host.defaultTestName
                    text: card.host.testName
                    onTextEdited: card.host.testName = text
                }
                SecondaryButton {
                    objectName: "testAll"
                    text: "Test all"
                    enabled: card.host.canTestAll
                    onClicked: card.host.testAll()
                }
            }
        }
        Headline {
            visible: card.host.noServers.text !== undefined
            look: card.host.noServers
        }
        Repeater {
            model: card.host.serverRows
            HoverRow {
                id: server
                required property string address
                required property var look
                objectName: "server_" + address
                radius: 8
                Layout.fillWidth: true
                implicitHeight: line.implicitHeight + 8
                RowLayout {
                    id: line
                    x: 6; y: 4
                    width: server.width - 12
                    spacing: 8
                    Text {
                        text: server.address
                        textFormat: Text.PlainText
                        font.family: "monospace"; font.pixelSize: 13
                        color: Theme.label
                    }
                    Text {
                        visible: card.host.serverInterface !== ""
                        text: card.host.serverInterface
                        textFormat: Text.PlainText
                        font.family: "monospace"; font.pixelSize: 11
                        color: Theme.textTertiary
                    }
                    Item { Layout.fillWidth: true }
                    DNSPanelProbe { look: server.look }
                    SecondaryButton {
                        objectName: "test"
                        text: "Test"
                        enabled: card.host.canTest
                        onClicked: card.host.test(server.address)
                    }
                }
            }
        }
    }
}
