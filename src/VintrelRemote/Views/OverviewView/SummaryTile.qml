import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// One summary tile: icon, label, the figure rolling to new values and a
// footer line or sparkline; a button to the alerts when its look says so.
Card {
    id: tile
    objectName: "summaryTile"
    required property var look
    signal showAlerts()
    padding: 18
    implicitHeight: Math.max(130, column.implicitHeight + 36)

    ColumnLayout {
        id: column
        Layout.fillWidth: true
        spacing: 10
        Icon {
            name: tile.look.icon
            size: 15
            color: Theme.textSecondary
        }
        Eyebrow { text: tile.look.label }
        LiveNumber {
            objectName: "tileValue"
            value: tile.look.value
            font.pixelSize: 28
            font.weight: Font.DemiBold
            font.family: Theme.roundedFamily
            color: tile.look.valueColor
        }
        Row {
            visible: !tile.look.hasTrail
            spacing: 4
            Text {
                objectName: "tileFooter"
                text: tile.look.footer
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: tile.look.footerColor
            }
            Text {
                visible: tile.look.footerExtra !== ""
                text: "·"
                font.pixelSize: 12
                color: Theme.textTertiary
            }
            Text {
                visible: tile.look.footerExtra !== ""
                text: tile.look.footerExtra
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }
        Sparkline {
            visible: tile.look.hasTrail
            Layout.fillWidth: true
            Layout.preferredHeight: 26
            values: tile.look.trail
            maximum: 1
            color: tile.look.trailColor
            filled: true
            lineWidth: 1.5
        }
    }

    HoverHandler { id: hover; enabled: tile.look.opensAlerts }
    TapHandler {
        enabled: tile.look.opensAlerts
        onTapped: tile.showAlerts()
    }
    // Over the whole tile, not in its column.
    TabStop {
        parent: tile
        active: tile.look.opensAlerts
        cornerRadius: tile.radius
        onPressed: tile.showAlerts()
    }
    ToolTip.visible: hover.hovered
    ToolTip.text: tile.look.help
    Accessible.role: tile.look.opensAlerts ? Accessible.Button : Accessible.StaticText
    Accessible.name: tile.look.label
}
