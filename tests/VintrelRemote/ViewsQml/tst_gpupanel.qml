import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

// The GPU panel over a demo console: each opening empties the charts' history
// (also after the session had filled it), the GPU picker with its fallback
// when the picked GPU goes away, and a Mac that lists no GPU.
Item {
    id: stage
    width: 1000
    height: 900

    Component {
        id: tabComponent
        PanelsTab { anchors.fill: parent }
    }

    TestCase {
        name: "GPUPanel"
        when: windowShown

        function openGPU(root) {
            const tab = createTemporaryObject(tabComponent, stage, { root: root, macID: demo.macID(root, 1) })
            tab.vesk = "GPU"
            const model = findChild(tab, "gpuModel")
            verify(model)
            return { tab: tab, model: model }
        }

        function test_eachOpeningEmptiesTheHistories() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)   // two minutes of readings in the session
            const panel = openGPU(root)
            const model = panel.model
            compare(model.history.busy.length, 0, "the busy chart starts when the panel opens")
            compare(model.history.ane.length, 0, "so does the Neural Engine's")
            verify(model.history.measuring)
            verify(findChild(panel.tab, "measuring").visible)
            // Opening asked the Mac, which has no connection: the failure stands over the snapshot held.
            compare(model.loadLook, "failed")
            compare(model.loadError, "This Mac is offline.")
            verify(model.hasSnapshot)
            compare(model.headline.tone, "good")

            demo.showDevicePanels(root, 1, "")
            compare(model.history.busy.length, 120)
            verify(model.history.busySeries && model.history.aneSeries && !model.history.measuring)
            compare(model.history.busyLatest, Format.percent(model.history.busy[119]))

            panel.tab.vesk = "CPU"
            panel.tab.vesk = "GPU"
            tryVerify(() => findChild(panel.tab, "gpuModel") && findChild(panel.tab, "gpuModel") !== model)
            compare(findChild(panel.tab, "gpuModel").history.busy.length, 0, "and again on the next opening")
        }

        function test_ringsDetailsPowerAndProcesses() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const panel = openGPU(root)
            demo.showDevicePanels(root, 1, "")
            const model = panel.model
            compare(model.loadLook, "nothing")
            compare(model.picker.length, 0, "one GPU: no picker")
            verify(!findChild(panel.tab, "gpuPicker").visible)
            compare(model.headline.detail, ["Apple M3 Pro \u00b7 18 GPU cores \u00b7 unified memory"])
            compare(model.rings.map(ring => ring.title), ["GPU memory", "GPU", "Neural Engine"])
            compare(model.rings[1].value, "46%")
            compare(model.rings[1].caption, "busy")
            compare(model.rings[1].role, "", "the busy ring takes the level colour")
            compare(model.rings[2].value, "46 mW")
            compare(model.rings[2].caption, "working")
            verify(model.rings[2].fraction > 0 && model.rings[2].fraction < 1, "relative to the highest since opening")
            verify(model.rings[0].caption.endsWith(" usable"), "the device facts give the usable total")
            verify(model.detailRows.some(row => row.label === "Metal family" && row.value === "Apple 9 \u00b7 Metal 3"))
            compare(model.detailsNote, "AGXAcceleratorG15X")
            compare(model.power.note, "from macOS's energy counters")
            compare(model.power.bars.map(bar => bar.value), ["4.82 W", "2.35 W", "46 mW"])
            compare(model.power.bars[0].fill, 1, "the largest reading fills its bar")
            verify(model.power.aneNote.startsWith("macOS reports no Neural Engine utilization"))
            compare(model.processesNote, "5")
            compare(model.processRows[0].percent, "12.3%")
            compare(model.processRows[4].percent, "\u2014")
            compare(model.processRows[4].fill, undefined, "an unknown share fills nothing")
        }

        function test_pickerKeepsTheChoiceThroughASnapshotWithoutIt() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const panel = openGPU(root)
            demo.showDevicePanels(root, 1, "twoGPUs")
            const model = panel.model
            const picker = findChild(panel.tab, "gpuPicker")
            verify(picker.visible)
            compare(model.picker.map(segment => segment.title), ["Intel UHD Graphics 630", "AMD Radeon RX 6800 XT"])
            compare(picker.selection, model.picker[0].value, "the first GPU until one is picked")
            compare(model.headline.tone, "good")
            const powerBefore = model.power

            const second = findChild(picker, "segment1")
            tryVerify(() => second.x > 0, 1000, "the segments laid out")
            mouseClick(second)
            compare(model.selectedID, model.picker[1].value)
            compare(model.headline.tone, "warning", "93.5% busy")
            compare(model.rings[1].value, "94%")
            compare(model.rings[0].caption, "of 16.0 GB", "facts of another GPU are not used")
            verify(!model.detailRows.some(row => row.label.startsWith("Metal")))
            compare(model.history.busy.length, 40)
            compare(model.power, powerBefore, "power belongs to the Mac, not the GPU")

            demo.showDevicePanels(root, 1, "")
            compare(model.headline.detail[0].split(" \u00b7 ")[0], "Apple M3 Pro", "a missing choice falls back to the first")
            verify(!picker.visible)
            demo.showDevicePanels(root, 1, "twoGPUs")
            compare(model.headline.detail[0].split(" \u00b7 ")[0], "AMD Radeon RX 6800 XT", "and comes back with its GPU")
            compare(picker.selection, model.picker[1].value)
        }

        function test_aMacThatListsNoGPU() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const panel = openGPU(root)
            demo.showDevicePanels(root, 1, "noGPU")
            const model = panel.model
            compare(model.headline.text, "macOS lists no GPU")
            compare(model.headline.tone, "neutral")
            compare(model.headline.detail.length, 0)
            verify(!model.hasGPU)
            verify(!findChild(panel.tab, "ringsCard").visible)
            verify(!findChild(panel.tab, "historyCard").visible)
            verify(!findChild(panel.tab, "detailsCard").visible)
            verify(findChild(panel.tab, "powerCard").visible)
            compare(findChild(panel.tab, "powerWaiting").text,
                    "Power readings need the Vintrel helper, which is not installed on this Mac.")
            compare(model.processesNote, "0")
            verify(findChild(panel.tab, "noGPUProcess").visible)
        }
    }
}
