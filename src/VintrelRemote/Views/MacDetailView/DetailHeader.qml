import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// The Mac's symbol, name, status and route, its subtitle with uptime or the
// reason it is offline, the SSH and Tunnels buttons and the gauge chips.
RowLayout {
    id: header
    required property var detail
    required property QtObject root
    spacing: 14

    Rectangle {
        width: 46
        height: 46
        radius: 12
        color: Theme.surface
        border.color: Theme.border
        Icon {
            anchors.centerIn: parent
            name: header.detail.symbol
            size: 22
            color: Theme.accent
            endColor: Theme.accentEnd
        }
    }
    ColumnLayout {
        spacing: 4
        Layout.fillWidth: true
        Layout.minimumWidth: 120
        RowLayout {
            spacing: 10
            Text {
                objectName: "macName"
                Layout.maximumWidth: header.width * 0.35
                text: header.detail.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 22
                font.weight: Font.DemiBold
                font.letterSpacing: -0.3
                color: Theme.label
            }
            StatusLabel {
                kind: header.detail.statusKind
                reason: header.detail.statusReason
                route: header.detail.routeName
            }
            Pill {
                objectName: "routePill"
                visible: header.detail.online
                text: header.detail.routePill.text ?? ""
                textColor: Theme.role(header.detail.routePill.role ?? "teal")
                background: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.14)
                ToolTip.visible: routeHover.hovered
                ToolTip.text: header.detail.routePill.help ?? ""
                HoverHandler { id: routeHover }
            }
        }
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Text {
                objectName: "subtitle"
                text: header.detail.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textSecondary
            }
            Text {
                visible: header.detail.uptimeText !== ""
                text: "\u00B7"
                font.pixelSize: 12
                color: Theme.textTertiary
            }
            Text {
                objectName: "uptime"
                visible: header.detail.uptimeText !== ""
                text: header.detail.uptimeText
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textSecondary
            }
            Text {
                visible: header.detail.statusKind === "offline" && header.detail.statusReason !== ""
                text: "\u00B7"
                font.pixelSize: 12
                color: Theme.textTertiary
            }
            Text {
                objectName: "offlineReason"
                visible: header.detail.statusKind === "offline" && header.detail.statusReason !== ""
                Layout.fillWidth: true
                text: header.detail.statusReason
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 16 }
    SecondaryButton {
        objectName: "sshButton"
        text: "SSH"
        enabled: header.detail.online
        ToolTip.visible: hovered
        ToolTip.text: header.detail.sshHelp
        hoverEnabled: true
        onClicked: header.root.runMacMenu(header.detail.macID, "ssh", "")
    }
    SecondaryButton {
        objectName: "tunnelsButton"
        text: "Tunnels"
        enabled: header.detail.online
        ToolTip.visible: hovered
        ToolTip.text: header.detail.tunnelsHelp
        hoverEnabled: true
        onClicked: header.root.runMacMenu(header.detail.macID, "tunnels", "")
    }
    Row {
        spacing: 8
        // Counted, as every list below whose figures change with each
        // reading: a new list would make the repeater build its items again.
        Repeater {
            model: header.detail.chips.length
            HeaderChip {
                required property int index
                readonly property var modelData: header.detail.chips[index] ?? ({ label: "", fraction: 0 })
                label: modelData.label
                fraction: modelData.fraction
            }
        }
    }
}
