import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The network panel: the verdict, the primary interface, the other
// interfaces, the proxy, VPN and Tailscale card and the live traffic.
ColumnLayout {
    id: panel
    property alias macID: network.macID
    property alias console: network.console

    spacing: 16
    NetworkPanelModel { id: network; objectName: "networkModel" }
    Component.onCompleted: network.open()

    RefreshButton {
        Layout.alignment: Qt.AlignRight
        loading: network.refreshing
        updated: network.updated
        onClicked: network.refresh()
    }
    LoadStatus {
        look: network.loadLook
        error: network.loadError
        onRetry: network.refresh()
    }
    Headline { visible: network.hasSnapshot; look: network.headline }
    Card {
        objectName: "primaryCard"
        visible: network.primary.title !== undefined
        CardTitle {
            title: network.primary.title ?? ""
            icon: network.primary.icon ?? ""
            note: network.primary.note ?? ""
        }
        Item { implicitHeight: 6 }
        Repeater {
            model: network.primary.lines ?? []
            NetworkPanelLine {}
        }
    }
    Card {
        objectName: "otherInterfaces"
        visible: network.others.length > 0
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            CardTitle { title: "Other interfaces"; icon: "point.3.connected.trianglepath.dotted" }
            Repeater {
                model: network.others
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    Layout.bottomMargin: 2
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        // Whole points: a layout that rounds a fraction down elides a name that fits.
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: Theme.label
                    }
                    Text {
                        text: modelData.name
                        textFormat: Text.PlainText
                        font.family: "monospace"; font.pixelSize: 11
                        color: Theme.textTertiary
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: modelData.address
                        textFormat: Text.PlainText
                        font.family: "monospace"; font.pixelSize: 12
                        color: Theme.textSecondary
                    }
                }
            }
        }
    }
    NetworkExtrasCard { host: network }
    NetworkPanelTraffic { host: network }
}
