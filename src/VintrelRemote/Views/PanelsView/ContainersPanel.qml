import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The containers panel: one card per engine and one of the virtual
// machines, asked for again 5 s after each answer while shown; with the
// switch to the images pane when the Mac lists its images.
ColumnLayout {
    id: panel
    property alias macID: containers.macID
    property alias console: containers.console

    spacing: 12
    ContainersPanelModel { id: containers; objectName: "containersModel"; active: panel.visible }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SegmentedChoice {
            objectName: "paneChoice"
            visible: containers.panes.length > 0
            options: containers.panes
            selection: containers.pane
            onActivated: value => containers.pane = value
        }
        Item { Layout.fillWidth: true; implicitHeight: 1 }
        PanelRefresh {
            objectName: "containersRefresh"
            visible: !containers.showsImages
            loading: containers.load.loading ?? false
            updated: containers.updated
            onClicked: containers.refresh()
        }
    }
    Loader {
        Layout.fillWidth: true
        // A fresh images pane on every showing, so it starts with no sheet open.
        sourceComponent: containers.showsImages ? imagesPane : containersPane
    }
    Component {
        id: imagesPane
        ImagesPane { macID: containers.macID; console: containers.console }
    }
    Component {
        id: containersPane
        ColumnLayout {
            spacing: 12
            PanelLoadStatus {
                look: containers.load.look ?? "asking"
                error: containers.load.error ?? ""
                onRetry: containers.refresh()
            }
            PanelHeadline {
                visible: containers.headline.text !== undefined
                look: containers.headline
            }
            Repeater {
                model: containers.engines
                ContainersEngineCard {
                    Layout.fillWidth: true
                    host: containers
                }
            }
            ContainersMachinesCard {
                visible: containers.showsMachines
                Layout.fillWidth: true
                note: containers.machinesNote
                rows: containers.machines
            }
        }
    }
    ContainersConfirmation { host: containers }
}
