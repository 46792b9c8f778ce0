import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// A Mac's diagnostic panels: the chip row, a hairline, then either the
// offline notice or the chosen panel under its intro line. The panel is made
// afresh whenever the chosen kind changes, so it starts from its first state.
Item {
    id: tab
    required property QtObject root
    required property string macID
    // The chosen panel kind, the console's: "CPU", "Memory", …
    property alias vesk: tabModel.vesk

    PanelsTabModel {
        id: tabModel
        console: tab.root ? tab.root.console : null
        macID: tab.macID
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PanelChipStrip {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            chips: tabModel.chips
            chosen: tabModel.vesk
            onChose: key => tabModel.vesk = key
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The processes panel is a list of up to 200 rows and scrolls on its own.
            sourceComponent: !tabModel.showsPanel ? offline : tabModel.vesk === "Processes" ? processesArea : panelArea
        }
    }

    Component {
        id: offline
        Flickable {
            clip: true
            contentHeight: notice.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            OfflineNotice {
                id: notice
                width: parent.width
                look: tabModel.notice
                onPressed: tabModel.tryNow()
            }
        }
    }

    Component {
        id: panelArea
        Flickable {
            id: scroller
            objectName: "panelScroller"
            clip: true
            contentHeight: column.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // Another kind is a fresh panel, and a fresh panel opens at its top.
            Connections {
                target: tabModel
                function onVeskChanged() { scroller.contentY = scroller.originY }
            }
            ColumnLayout {
                id: column
                x: 20
                y: 20
                width: scroller.width - 40
                spacing: 16
                PanelIntro { name: tabModel.introName; question: tabModel.introQuestion }
                Loader {
                    objectName: "panelLoader"
                    Layout.fillWidth: true
                    // Keyed by the kind: another kind gives a new panel with its own state.
                    sourceComponent: ({ "CPU": cpu, "Memory": memory, "Disk": disk, "Ports": ports,
                                        "GPU": gpu,
                                        "Models": models,
                                        "Bluetooth": bluetooth,
                                        "Network": network,
                                        "DNS": dns,
                                        "Sleep": sleep,
                                        "Containers": containers,
                                      })[tabModel.vesk] ?? null
                }
            }
        }
    }

    Component { id: cpu; CPUPanel { macID: tab.macID; console: tabModel.console } }
    Component { id: memory; MemoryPanel { macID: tab.macID; console: tabModel.console } }
    Component { id: disk; DiskPanel { macID: tab.macID; console: tabModel.console } }
    Component { id: ports; PortsPanel { macID: tab.macID; console: tabModel.console } }
    Component {
        id: processesArea
        ProcessesPanel {
            macID: tab.macID
            console: tabModel.console
            introName: tabModel.introName
            introQuestion: tabModel.introQuestion
        }
    }
    Component { id: gpu; GPUPanel { macID: tab.macID; console: tabModel.console } }
    Component { id: models; ModelsPanel { macID: tab.macID; console: tabModel.console } }
    Component { id: bluetooth; BluetoothPanel { macID: tab.macID; console: tabModel.console } }
    Component { id: network; NetworkPanel { macID: tab.macID; console: tabModel.console } }
    Component { id: dns; DNSPanel { macID: tab.macID; console: tabModel.console } }
    Component { id: sleep; SleepPanel { macID: tab.macID; console: tabModel.console } }
    Component { id: containers; ContainersPanel { macID: tab.macID; console: tabModel.console } }
}
