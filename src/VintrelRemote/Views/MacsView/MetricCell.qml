import QtQuick
import VintrelRemote.Theme
import VintrelRemote.MacsView

// A share in the table: percentage, small bar and, given a trail, the
// sparkline; only an em dash while the Mac is not online.
Item {
    id: cell
    required property var fraction
    property var trail: undefined
    required property bool online
    implicitHeight: 24

    Text {
        visible: !cell.online
        anchors.verticalCenter: parent.verticalCenter
        text: "\u2014"
        color: Theme.textTertiary
    }
    Row {
        visible: cell.online
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Column {
            width: 48
            spacing: 5
            anchors.verticalCenter: parent.verticalCenter
            PercentLabel { fraction: cell.fraction; size: 13.5 }
            UsageBar { x: 2; width: 44; fraction: cell.fraction; barHeight: 3 }
        }
        Sparkline {
            visible: cell.trail !== undefined
            // Shorter in a narrow table, whose columns give up width.
            width: Math.max(0, Math.min(56, cell.width - 48 - 10 - 10))
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            values: cell.trail ?? []
            maximum: 1
            color: Theme[Indicators.levelRole(cell.fraction)]
            filled: true
            lineWidth: 1.2
        }
    }
}
