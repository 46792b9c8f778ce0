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

    PanelHeadline { visible: !!panel.cpu.headline; look: panel.cpu.headline ?? ({}) }
    Card {
        objectName: "coresCard"
        visible: !!panel.cpu.cores
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            CardTitle { Layout.fillWidth: true; title: "Cores"; icon: "square.grid.3x3"; note: panel.cpu.coresNote ?? "" }
            Row {
                spacing: 6
                Repeater {
                    model: panel.cpu.cores ?? []
                    Column {
                        required property var modelData
                        spacing: 6
                        width: 36
                        Rectangle {
                            width: 36; height: 90; radius: 4
                            color: Theme.track
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width; height: modelData.height; radius: 4
                                color: Theme[modelData.role]
                                Behavior on height { NumberAnimation { duration: Theme.reduceMotion ? 0 : 400; easing.type: Easing.OutQuad } }
                            }
                            HoverHandler { id: coreHover }
                            ToolTip.visible: coreHover.hovered
                            ToolTip.text: modelData.help
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.index
                            font.family: "monospace"; font.pixelSize: 9
                            color: Theme.textTertiary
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
