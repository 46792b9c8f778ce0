import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

// The network panel over a demo console: what it shows of a snapshot, its
// extras card and the live traffic; a first failed load; and Refresh, which
// asks for the snapshot again and leaves the extras alone.
Item {
    id: stage
    width: 1100
    height: 1200

    Component {
        id: tabComponent
        VesksTab { anchors.fill: parent }
    }

    TestCase {
        name: "NetworkVeskView"
        when: windowShown

        function open(root) {
            const tab = createTemporaryObject(tabComponent, stage, { root: root, macID: demo.macID(root, 1) })
            tab.vesk = "Network"
            return tab
        }

        function test_snapshotExtrasAndTraffic() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = open(root)
            // The panel's own first loads fail at once on a Mac without a
            // connection; the fixed data then takes their place.
            demo.showPanels(root, 1)
            const model = demo.find(tab, "networkModel")
            verify(model)
            compare(model.headline.text, "Connected through Wi-Fi")
            compare(model.headline.tone, "good")
            compare(model.primary.title, "Wi-Fi")
            compare(model.primary.icon, "wifi")
            compare(model.primary.note, "en0")
            const lines = model.primary.lines.map(line => line.label + "=" + line.value)
            compare(lines, ["IPv4=192.168.1.24", "IPv6=fe80::1c2b:4aff:fe31:9d07", "Gateway=192.168.1.1",
                            "DNS servers=192.168.1.1, 1.1.1.1", "Reachability=Reachable"])
            compare(model.primary.lines[4].dot, "good")
            verify(!model.primary.lines[4].mono, "the reachability wording is not an address")
            verify(model.primary.lines[0].mono)
            compare(model.others.map(row => row.title + " " + row.name + " " + row.address),
                    ["Thunderbolt Ethernet en5 10.0.0.24", "bridge0 bridge0 No IPv4"])
            verify(demo.find(tab, "primaryCard").visible)
            verify(demo.find(tab, "otherInterfaces").visible)

            compare(model.extrasLook, "card")
            verify(demo.find(tab, "extrasCard").visible)
            verify(!demo.find(tab, "extrasFailure").visible)
            compare(model.extrasLines.map(line => line.label),
                    ["System proxy", "VPN", "Tailscale", "Remembered Wi-Fi"])
            compare(model.extrasLines[1].value, "Corp VPN")
            compare(model.extrasLines[1].dot, "good")
            compare(model.extrasLines[2].value, "Running \u00b7 100.101.102.103 \u00b7 exit node nyc-exit")
            verify(model.extrasLines[3].value.endsWith("Train WiFi\u2026"), "eight names, then the ellipsis")

            verify(demo.find(tab, "trafficCard").visible)
            compare(model.traffic.map(row => row.name), ["en0", "en5"], "the virtual interface is left out")
            compare(model.traffic[0].down, "\u2193 1.8 MB/s")
            compare(model.updated, "Updated Just now")
        }

        function test_refreshAsksForTheSnapshotOnly() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = open(root)
            demo.showPanels(root, 1)
            const model = demo.find(tab, "networkModel")
            const status = demo.find(tab, "loadStatus")
            verify(!status.visible)
            mouseClick(demo.find(tab, "refreshButton"))
            // Without a connection the reload fails at once; what was there stays.
            verify(status.visible)
            compare(model.loadError, "This Mac is offline.")
            compare(model.headline.text, "Connected through Wi-Fi")
            compare(model.updated, "", "a failed load has no time")
            compare(model.extrasLook, "card", "the extras keep the value of the panel's opening")
            verify(!demo.find(tab, "extrasFailure").visible)
        }

        function test_aFirstFailedLoadShowsTheExtrasFailureAlone() {
            const root = demo.make(3, false)
            demo.showReadings(root)   // readings, but no panel data and no connection
            const tab = open(root)
            const model = demo.find(tab, "networkModel")
            verify(model)
            compare(model.loadLook, "failed")
            verify(!model.hasSnapshot)
            verify(!demo.find(tab, "primaryCard").visible)
            compare(model.extrasLook, "failed")
            const failure = demo.find(tab, "extrasFailure")
            verify(failure.visible)
            compare(failure.text, "This Mac is offline.")
            verify(!demo.find(tab, "extrasCard").visible)
        }
    }
}
