import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// The Mac's symbol, name, status and route, its subtitle with uptime or the
// reason it is offline, the SSH and Tunnels buttons and the gauge chips.
// One line while the title keeps room beside the buttons and the chips; in a
// narrower page the chips take a line of their own under the buttons. The
// name and the subtitle elide in what the title is left, so nothing overlaps.
Item {
    id: header
    objectName: "detailHeader"
    required property var detail
    required property QtObject root
    implicitHeight: chipsBeside ? Math.max(top.implicitHeight, chips.implicitHeight)
                                : top.implicitHeight + 12 + chips.implicitHeight
    // The width of everything in the top line but the title and the chips:
    // the symbol, the least gap, the two buttons and the spaces between.
    // Whole points, as the layout places them.
    readonly property real besideTitle: 46 + 16 + Math.ceil(sshButton.implicitWidth) + Math.ceil(tunnelsButton.implicitWidth)
                                        + 4 * top.spacing
    // What the name, the status and the route pill need at least.
    readonly property real titleRoom: 260
    readonly property bool chipsBeside: width - besideTitle - top.spacing - chips.implicitWidth >= titleRoom
    readonly property real titleWidth: Math.max(0, Math.floor(top.width - besideTitle))

    // Placed by hand rather than by a layout: an item a layout shows or moves
    // after it first placed it was left where it was.
    RowLayout {
        id: top
        width: header.width - (header.chipsBeside ? spacing + chips.implicitWidth : 0)
        y: header.chipsBeside ? (header.height - height) / 2 : 0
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
            objectName: "titleBlock"
            spacing: 4
            Layout.fillWidth: true
            RowLayout {
                spacing: 10
                Text {
                    objectName: "macName"
                    Layout.maximumWidth: Math.max(40, Math.min(header.width * 0.35, header.titleWidth - Math.ceil(statusLabel.implicitWidth)
                                                               - (routePill.visible ? Math.ceil(routePill.implicitWidth) + 10 : 0) - 11))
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
                    id: statusLabel
                    objectName: "statusLabel"
                    kind: header.detail.statusKind
                    reason: header.detail.statusReason
                    route: header.detail.routeName
                }
                Pill {
                    id: routePill
                    objectName: "routePill"
                    visible: header.detail.online
                    text: header.detail.routePill.text ?? ""
                    textColor: Theme[header.detail.routePill.role ?? "teal"]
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
                    Layout.maximumWidth: Math.max(40, header.titleWidth - (uptime.visible ? Math.ceil(uptime.implicitWidth) + 18 : 0)
                                                      - (offlineReason.visible ? 80 : 0))
                    text: header.detail.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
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
                    id: uptime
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
                    id: offlineReason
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
            id: sshButton
            objectName: "sshButton"
            text: "SSH"
            enabled: header.detail.online
            ToolTip.visible: hovered
            ToolTip.text: header.detail.sshHelp
            hoverEnabled: true
            onClicked: header.root.runMacMenu(header.detail.macID, "ssh", "")
        }
        SecondaryButton {
            id: tunnelsButton
            objectName: "tunnelsButton"
            text: "Tunnels"
            enabled: header.detail.online
            ToolTip.visible: hovered
            ToolTip.text: header.detail.tunnelsHelp
            hoverEnabled: true
            onClicked: header.root.runMacMenu(header.detail.macID, "tunnels", "")
        }
    }
    Row {
        id: chips
        objectName: "chips"
        x: header.width - width
        y: header.chipsBeside ? (header.height - height) / 2 : top.height + 12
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
