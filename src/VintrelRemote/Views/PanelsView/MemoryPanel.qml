import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The memory panel: the pressure verdict, where the memory is, and the
// largest footprints.
ColumnLayout {
    id: panel
    property alias macID: vitals.macID
    property alias console: vitals.console
    readonly property var memory: vitals.memory

    spacing: 16
    VitalsPanelModel { id: vitals }

    PanelHeadline { visible: !!panel.memory.headline; look: panel.memory.headline ?? ({}) }
    Card {
        objectName: "breakdownCard"
        visible: !!panel.memory.headline
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 14
            CardTitle {
                Layout.fillWidth: true
                title: "Where the memory is"
                icon: "memorychip"
                note: panel.memory.physicalNote ?? ""
            }
            SegmentBar {
                objectName: "memorySegments"
                Layout.fillWidth: true
                Layout.preferredHeight: 14
                parts: (panel.memory.segments ?? []).map(p => ({ value: p.value, color: Theme[p.role] }))
                total: panel.memory.total ?? 0
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 3
                columnSpacing: 16
                rowSpacing: 10
                Repeater {
                    model: panel.memory.legend ?? []
                    LegendValue {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.minimumWidth: 10
                        Layout.preferredWidth: 1
                        swatch: modelData.role === "" ? "transparent" : Theme[modelData.role]
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }
        }
    }
    ProcessTable {
        title: "Processes by memory"
        note: "Footprint, as Activity Monitor shows it"
        rows: panel.memory.rows
        host: vitals
    }
    QuitConfirmation { host: vitals }
}
