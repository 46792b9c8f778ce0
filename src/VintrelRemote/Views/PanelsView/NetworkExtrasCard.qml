import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// What else shapes the Mac's traffic: findings, the proxy, VPNs, Tailscale
// and the remembered Wi-Fi networks. Before the first answer nothing; after
// a first failure its sentence alone.
ColumnLayout {
    id: extras
    required property NetworkPanelModel host
    Layout.fillWidth: true
    visible: host.extrasLook !== "nothing"
    spacing: 0

    Text {
        objectName: "extrasFailure"
        visible: extras.host.extrasLook === "failed"
        Layout.fillWidth: true
        text: extras.host.extrasError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.textSecondary
    }
    Card {
        objectName: "extrasCard"
        visible: extras.host.extrasLook === "card"
        CardTitle { title: "Proxy, VPN and Tailscale"; icon: "lock.shield" }
        Item { implicitHeight: 6 }
        Repeater {
            model: extras.host.findings
            RowLayout {
                required property string modelData
                Layout.fillWidth: true
                Layout.topMargin: 3
                Layout.bottomMargin: 3
                spacing: 6
                Icon { Layout.alignment: Qt.AlignTop; name: "lightbulb"; size: 12; color: Theme.textSecondary }
                Text {
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.textSecondary
                }
            }
        }
        Repeater {
            model: extras.host.extrasLines
            NetworkPanelLine {}
        }
    }
}
