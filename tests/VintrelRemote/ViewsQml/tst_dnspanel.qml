import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

// The DNS panel over a demo console: the servers with their last tests, the
// domains, the overrides explained for the typed name, the tests' buttons,
// and the overrides' failure with its own "Try again".
Item {
    id: stage
    width: 1100
    height: 1200

    Component {
        id: tabComponent
        VesksTab { anchors.fill: parent }
    }

    TestCase {
        name: "DNSVeskView"
        when: windowShown

        function open(root) {
            const tab = createTemporaryObject(tabComponent, stage, { root: root, macID: demo.macID(root, 1) })
            tab.vesk = "DNS"
            return tab
        }
        function loaded() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = open(root)
            // The panel's own first loads fail at once without a connection;
            // the fixed data then takes their place.
            demo.showPanels(root, 1)
            return { root: root, tab: tab, model: demo.find(tab, "dnsModel") }
        }

        function test_serversDomainsAndOverrides() {
            const { tab, model } = loaded()
            verify(model)
            compare(model.testName, model.defaultTestName)
            compare(demo.find(tab, "testName").placeholderText, model.defaultTestName)
            compare(model.serverInterface, "en0")
            compare(model.servers.map(row => row.address), ["192.168.1.1", "1.1.1.1", "9.9.9.9"])
            compare(model.servers.map(row => row.probe + ":" + row.text + ":" + row.role),
                    ["line:NOERROR \u00b7 2 answers \u00b7 14 ms:good", "line:No answer:critical",
                     "line:SERVFAIL \u00b7 0 answers \u00b7 31 ms:warning"])
            compare(model.noServers.text, undefined)
            compare(model.domains.map(row => row.label + "=" + row.value + (row.divider ? " |" : "")),
                    ["Search domains=lan, corp.example", "vpn.corp.example=10.8.0.53 |"],
                    "the multicast resolver is left out; a line above each domain resolver")
            verify(demo.find(tab, "domainsCard").visible)

            compare(model.overridesLook, "card")
            compare(model.overridesNote, "In effect")
            compare(model.noOverrides, "")
            compare(model.overrideRows.map(row => row.label + "=" + row.value),
                    ["/etc/hosts line 14=api.dev.test admin.dev.test \u2192 10.0.0.5",
                     "/etc/resolver/dev.test=10.0.0.53 port 5353"])
            compare(model.explanations.length, 0, "the default name is not overridden")
        }

        function test_explanationsFollowTheTypedName() {
            const { tab, model } = loaded()
            const field = demo.find(tab, "testName")
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const key of "api.dev.test") keyClick(key)
            compare(model.testName, "api.dev.test")
            compare(model.explanations.length, 2, "the hosts line, then the resolver file")
            verify(model.explanations[0].startsWith("/etc/hosts line 14 maps api.dev.test to 10.0.0.5."))
            verify(model.explanations[1].startsWith("/etc/resolver/dev.test sends lookups for *.dev.test"))
            // The stock lines explain too, though they are not listed as rows.
            model.testName = "localhost"
            compare(model.explanations.length, 1)
            verify(model.explanations[0].startsWith("/etc/hosts line 10 maps localhost to 127.0.0.1."))
            model.testName = ""
            compare(model.explanations.length, 0)
        }

        function test_testAllAsksEveryServerAndTheRowsShowWhatCameBack() {
            const { tab, model } = loaded()
            const testAll = demo.find(tab, "testAll")
            verify(testAll.enabled)
            mouseClick(testAll)
            // This demo Mac has no connection: each test ends at once with the
            // session's sentence, in that server's row.
            compare(model.servers.map(row => row.text),
                    ["This Mac is offline.", "This Mac is offline.", "This Mac is offline."])
            compare(model.servers[0].role, "warning")
            compare(model.servers[0].icon, "")
            verify(model.canTest, "each row's Test stays on for a Mac that is online")
        }

        function test_aServerKeepsItsRowThroughTestsAndChanges() {
            const { root, tab, model } = loaded()
            const rowOf = address => findChild(tab, "server_" + address)
            const first = rowOf("1.1.1.1")
            verify(first)
            mouseClick(demo.find(tab, "testAll"))
            compare(model.servers[1].text, "This Mac is offline.")
            verify(rowOf("1.1.1.1") === first, "a new answer changes the row in place")
            compare(findChild(first, "probeText").text, "This Mac is offline.")
            demo.reshapePanels(root, 1, 2)
            compare(model.serverRows.rowCount(), 1)
            verify(!rowOf("1.1.1.1"), "a server no longer in use loses its row")
            demo.showPanels(root, 1)
            compare(model.serverRows.rowCount(), 3)
            const again = rowOf("1.1.1.1")
            mouseClick(demo.find(tab, "testAll"))
            verify(rowOf("1.1.1.1") === again)
        }

        function test_overridesFailureHasItsOwnTryAgain() {
            const root = demo.make(3, false)
            demo.showReadings(root)   // readings, but no panel data and no connection
            const tab = open(root)
            const model = demo.find(tab, "dnsModel")
            compare(model.loadLook, "failed")
            compare(model.overridesLook, "failed")
            compare(model.overridesFailure, "Local overrides (/etc/hosts, /etc/resolver): This Mac is offline.")
            const card = demo.find(tab, "overridesFailure")
            verify(card.visible)
            verify(!demo.find(tab, "overridesCard").visible)
            mouseClick(demo.find(tab, "overridesTryAgain"))
            compare(model.overridesLook, "failed", "asked again, and failed again without a connection")
            verify(!demo.find(tab, "serversCard").visible, "no configuration, no servers card")
        }
    }
}
