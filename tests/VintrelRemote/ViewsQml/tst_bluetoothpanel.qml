import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

// The Bluetooth panel over a demo console: connected devices with their
// batteries, the low ones in the headline, the paired ones away on one line,
// Refresh with its "Updated" line, and Bluetooth off.
Item {
    id: stage
    width: 1000
    height: 900

    Component {
        id: tabComponent
        VesksTab { anchors.fill: parent }
    }

    TestCase {
        name: "BluetoothVeskView"
        when: windowShown

        function openBluetooth(root) {
            const tab = createTemporaryObject(tabComponent, stage, { root: root, macID: demo.macID(root, 1) })
            tab.vesk = "Bluetooth"
            const model = findChild(tab, "bluetoothModel")
            verify(model)
            return { tab: tab, model: model }
        }

        function test_devicesBatteriesAndRefresh() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const panel = openBluetooth(root)
            const model = panel.model
            // Opening asked the Mac, which has no connection; the report held stays.
            compare(model.loadLook, "failed")
            verify(findChild(panel.tab, "devicesCard").visible)
            compare(model.headline.text, "Low battery: Magic Mouse", "15% is low; 21% and a device away are not")
            compare(model.headline.tone, "warning")
            compare(model.connectedNote, "4")
            compare(model.rows.map(row => row.label), ["Dana's AirPods Pro \u00b7 Headphones", "Magic Mouse \u00b7 Mouse",
                                                       "Magic Keyboard \u00b7 Keyboard", "Studio Display Speaker"])
            compare(model.rows.map(row => row.low), [false, true, false, false])
            compare(model.rows[3].battery, "No battery reported")
            compare(findChild(panel.tab, "pairedLine").text, "Paired, not connected: Pixel 8, JBL Flip 6")
            verify(!findChild(panel.tab, "updated").visible, "a failed load has no time")

            demo.showDevicePanels(root, 1, "")
            compare(model.loadLook, "nothing")
            verify(findChild(panel.tab, "updated").visible)
            compare(findChild(panel.tab, "updated").text, "Updated Just now")

            mouseClick(findChild(panel.tab, "refreshButton"))
            compare(model.loadLook, "failed", "Refresh asks again")
            verify(!findChild(panel.tab, "updated").visible)
            verify(findChild(panel.tab, "devicesCard").visible)
        }

        function test_bluetoothOff() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const panel = openBluetooth(root)
            demo.showDevicePanels(root, 1, "bluetoothOff")
            const model = panel.model
            compare(model.connectedNote, "Bluetooth is off")
            verify(findChild(panel.tab, "nothingConnected").visible)
            compare(Object.keys(model.headline).length, 0)
            verify(!findChild(panel.tab, "pairedLine").visible)
        }
    }
}
