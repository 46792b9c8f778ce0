import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// The window as one strip of online, offline and unrecorded time.
Card {
    id: card
    required property var strip
    required property var segments
    // Writes a segment's tooltip, asked only while it shows.
    required property var history

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        CardTitle {
            title: "Connectivity"
            icon: "antenna.radiowaves.left.and.right"
            Text {
                objectName: "onlinePercent"
                text: card.strip.percent ?? ""
                font.pixelSize: 14
                font.weight: Font.DemiBold
                font.family: Theme.roundedFamily
                color: Theme[card.strip.role ?? "textTertiary"]
            }
        }
        Rectangle {
            id: bar
            Layout.fillWidth: true
            height: 30
            radius: 6
            color: Theme.track
            clip: true
            // Counted, not listed: a list that differs on every reading
            // would make the repeater build every segment again.
            Repeater {
                model: card.segments.length
                Rectangle {
                    required property int index
                    readonly property var modelData: card.segments[index] ?? ({ x: 0, width: 0, role: "track" })
                    x: modelData.x * bar.width
                    width: modelData.width * bar.width
                    height: bar.height
                    color: modelData.role === "track" ? Theme.track : Qt.rgba(Theme[modelData.role].r, Theme[modelData.role].g, Theme[modelData.role].b, 0.85)
                    HoverHandler { id: hover }
                    ToolTip.visible: hover.hovered
                    ToolTip.text: hover.hovered ? card.history.segmentTooltip(modelData) : ""
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Repeater {
                model: (card.strip.labels ?? []).length
                Text {
                    required property int index
                    Layout.fillWidth: index < 4
                    text: card.strip.labels[index] ?? ""
                    textFormat: Text.PlainText
                    font.pointSize: Theme.points(10.5)
                    color: Theme.textTertiary
                }
            }
        }
        Row {
            spacing: 14
            Repeater {
                model: [["good", "Online"], ["critical", "Offline"], ["track", "Console not running"]]
                Row {
                    required property var modelData
                    spacing: 5
                    Rectangle { width: 10; height: 10; radius: 2; color: Theme[modelData[0]]; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: modelData[1]; font.pixelSize: 11; color: Theme.textSecondary }
                }
            }
        }
    }
}
