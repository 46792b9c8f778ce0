import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The CPU panel: the verdict, one bar per core and the busiest processes,
// all from the live readings.
ColumnLayout {
    id: panel
    property alias macID: vitals.macID
    property alias console: vitals.console
    readonly property var cpu: vitals.cpu

    spacing: 16
    VitalsPanelModel { id: vitals }

    Headline { visible: !!panel.cpu.headline; look: panel.cpu.headline ?? ({}) }
    Card {
        objectName: "coresCard"
        visible: !!panel.cpu.cores
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            CardTitle { Layout.fillWidth: true; title: "Cores"; icon: "square.grid.3x3"; note: panel.cpu.coresNote ?? "" }
            // Columns of at most 36 points that narrow until every core fits;
            // the numbers under narrow columns thin out so they stay apart.
            Item {
                id: coresRow
                readonly property int count: (panel.cpu.cores ?? []).length
                readonly property real columnWidth: Math.max(1, Math.min(36, (width - 6 * (count - 1)) / Math.max(1, count)))
                readonly property int labelEvery: Math.max(1, Math.ceil(16 / (columnWidth + 6)))
                Layout.fillWidth: true
                implicitHeight: cores.implicitHeight
                Row {
                    id: cores
                    spacing: 6
                    Repeater {
                        model: panel.cpu.cores ?? []
                        Column {
                            required property var modelData
                            required property int index
                            spacing: 6
                            width: coresRow.columnWidth
                            Rectangle {
                                width: parent.width; height: 90; radius: Math.min(4, width / 2)
                                color: Theme.track
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: parent.width; height: modelData.height; radius: parent.radius
                                    color: Theme[modelData.role]
                                    Behavior on height { NumberAnimation { duration: Theme.reduceMotion ? 0 : 400; easing.type: Easing.OutQuad } }
                                }
                                HoverHandler { id: coreHover }
                                ToolTip.visible: coreHover.hovered
                                ToolTip.text: modelData.help
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                visible: index % coresRow.labelEvery === 0
                                text: modelData.index
                                font.family: "monospace"; font.pixelSize: 9
                                color: Theme.textTertiary
                            }
                        }
                    }
                }
            }
        }
    }
    ProcessTable {
        title: "Processes by CPU"
        note: "100% is one core fully busy"
        rows: panel.cpu.rows
        host: vitals
    }
    QuitConfirmation { host: vitals }
}
