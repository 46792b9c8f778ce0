import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The GPU panel: the verdict for the GPU shown, a picker when the Mac has
// several, rings, the readings since the panel opened, details, power and
// the processes that have the GPU open.
ColumnLayout {
    id: panel
    property alias macID: gpu.macID
    property alias console: gpu.console

    spacing: 16
    GPUPanelModel { id: gpu; objectName: "gpuModel" }
    Component.onCompleted: gpu.open()

    LoadStatus { look: gpu.loadLook; error: gpu.loadError; onRetry: gpu.retry() }
    Headline { visible: gpu.hasSnapshot; look: gpu.headline }
    SegmentedChoice {
        id: picker
        objectName: "gpuPicker"
        Accessible.name: "GPU"
        visible: gpu.picker.length > 1
        options: gpu.picker
        selection: gpu.shownID
        onActivated: value => {
            gpu.selectedID = value
            // The shown GPU decides the segment, also when the picked one goes away.
            picker.selection = Qt.binding(() => gpu.shownID)
        }
    }
    GPURingsCard { visible: gpu.hasGPU; rings: gpu.rings }
    GPUHistoryCard { visible: gpu.hasGPU; history: gpu.history }
    GPUDetailsCard { visible: gpu.hasGPU; note: gpu.detailsNote; rows: gpu.detailRows }
    GPUPowerCard { visible: gpu.hasSnapshot; power: gpu.power }
    GPUProcessesCard { visible: gpu.hasSnapshot; note: gpu.processesNote; rows: gpu.processRows }
}
