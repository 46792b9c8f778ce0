import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The DNS panel: the servers in use with a test of each, the domains, and
// the local overrides explained for the name being tested.
ColumnLayout {
    id: panel
    property alias macID: dns.macID
    property alias console: dns.console

    spacing: 16
    DNSPanelModel { id: dns; objectName: "dnsModel" }
    Component.onCompleted: dns.open()

    RefreshButton {
        Layout.alignment: Qt.AlignRight
        loading: dns.refreshing
        updated: dns.updated
        onClicked: dns.refresh()
    }
    LoadStatus {
        look: dns.loadLook
        error: dns.loadError
        onRetry: dns.refresh()
    }
    DNSPanelServers { visible: dns.hasConfiguration; host: dns }
    Card {
        objectName: "domainsCard"
        visible: dns.hasConfiguration && dns.domains.length > 0
        CardTitle { title: "Domains"; icon: "globe" }
        Item { implicitHeight: 6 }
        Repeater {
            model: dns.domains
            ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                Rectangle {
                    visible: modelData.divider
                    Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider
                }
                InfoRow { label: modelData.label; value: modelData.value; mono: true }
            }
        }
    }
    DNSPanelOverrides { host: dns }
}
