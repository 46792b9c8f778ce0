import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// The Mac's symbol, name, status and route, its subtitle with uptime or the
// reason it is offline, the SSH and Tunnels buttons and the gauge chips.
// One line while the whole title fits beside the buttons and the chips;
// else the chips take a line of their own under the buttons. The name and
// the subtitle elide only in what the title is left then, so nothing
// overlaps; a reason too long for its line goes on over a second.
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
    // What the name with the status and the route pill, and the subtitle with
    // the uptime or the reason, take whole.
    readonly property real titleRoom: Math.ceil(Math.max(nameRow.need, subtitleRow.need))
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
                id: nameRow
                readonly property real need: macName.implicitWidth + spacing + statusLabel.implicitWidth
                                             + (routePill.visible ? spacing + routePill.implicitWidth : 0)
                spacing: 10
                Text {
                    id: macName
                    objectName: "macName"
                    Layout.maximumWidth: Math.max(40, header.titleWidth - Math.ceil(statusLabel.implicitWidth)
                                                      - (routePill.visible ? Math.ceil(routePill.implicitWidth) + 10 : 0) - 11)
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
                id: subtitleRow
                readonly property real need: subtitle.implicitWidth
                                             + (uptime.visible ? 2 * spacing + uptimeDot.implicitWidth + uptime.implicitWidth : 0)
                                             + (offlineReason.visible ? 2 * spacing + reasonDot.implicitWidth + offlineReason.implicitWidth : 0)
                spacing: 6
                Layout.fillWidth: true
                Text {
                    id: subtitle
                    objectName: "subtitle"
                    Layout.alignment: Qt.AlignTop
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
                    id: uptimeDot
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
                    id: reasonDot
                    Layout.alignment: Qt.AlignTop
                    visible: header.detail.statusKind === "offline" && header.detail.statusReason !== ""
                    text: "\u00B7"
                    font.pixelSize: 12
                    color: Theme.textTertiary
                }
                Text {
                    id: offlineReason
                    objectName: "offlineReason"
                    visible: header.detail.statusKind === "offline" && header.detail.statusReason !== ""
                    // What the subtitle leaves: it stays whole, the reason wraps.
                    Layout.preferredWidth: Math.max(40, Math.min(implicitWidth, header.titleWidth - 2 * subtitleRow.spacing - Math.ceil(reasonDot.implicitWidth)
                                                                 - Math.min(Math.ceil(subtitle.implicitWidth), subtitle.Layout.maximumWidth)))
                    text: header.detail.statusReason
                    textFormat: Text.PlainText
                    // Whole where a line is too short for it, over two at most.
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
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
            icon.name: "terminal"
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
            icon.name: "arrow.left.arrow.right"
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
