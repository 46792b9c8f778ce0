import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

// The sleep panel over a demo console: the verdict, the blockers in the
// order the Mac sent them, the expected holds, the timers, and a failed
// load with its "Try again".
Item {
    id: stage
    width: 1100
    height: 1200

    Component {
        id: tabComponent
        VesksTab { anchors.fill: parent }
    }

    TestCase {
        name: "SleepVeskView"
        when: windowShown

        function open(root) {
            const tab = createTemporaryObject(tabComponent, stage, { root: root, macID: demo.macID(root, 1) })
            tab.vesk = "Sleep"
            return tab
        }

        function test_verdictBlockersHoldsAndTimers() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = open(root)
            demo.showPanels(root, 1)
            const model = demo.find(tab, "sleepModel")
            verify(model)
            compare(model.headline.tone, "warning")
            compare(model.headline.text, "Something is keeping your Mac awake", "only \u201cYour Mac\u201d names the Mac")
            compare(model.headline.detail, ["macOS says sleep is prevented by: node, Backup Helper"])
            compare(model.blockers.map(row => row.process + " " + row.pid + " " + row.pill),
                    ["node PID 5120 Blocks sleep", "Backup Helper PID 2211 Blocks sleep"])
            compare(model.blockers[0].line, "PreventUserIdleSystemSleep \u00b7 \u201cnpm run dev\u201d \u00b7 held for 02:14:07")
            compare(model.blockers[0].findings.map(finding => finding.badge + ":" + finding.role),
                    ["Verified:good", "Likely:warning"])
            compare(model.blockers[1].findings.length, 0)
            compare(model.blockers[0].pillFill, "warning")
            compare(model.blockers[0].pillFillOpacity, 0.14)
            compare(model.expectedHolds.map(row => row.pill + ":" + row.pillRole + ":" + row.pillFill),
                    ["Keeps display on:accentStrong:accentSoft"])
            verify(demo.find(tab, "keepingAwake").visible)
            verify(demo.find(tab, "expectedHolds").visible)
            verify(demo.find(tab, "powerSettings").visible)
            compare(model.sleepAfter, "Never")
            compare(model.displaySleepsAfter, "10 min")
            compare(model.updated, "Updated Just now")
        }

        function test_aFailedLoadOffersTryAgain() {
            const root = demo.make(3, false)
            demo.showReadings(root)   // readings, but no panel data and no connection
            const tab = open(root)
            const model = demo.find(tab, "sleepModel")
            compare(model.loadLook, "failed")
            compare(model.loadError, "This Mac is offline.")
            verify(!demo.find(tab, "keepingAwake").visible)
            verify(!demo.find(tab, "powerSettings").visible)
            mouseClick(demo.find(tab, "tryAgain"))
            compare(model.loadError, "This Mac is offline.", "asked again, and failed again without a connection")
            demo.showPanels(root, 1)
            compare(model.loadLook, "nothing")
            mouseClick(demo.find(tab, "refreshButton"))
            compare(model.loadLook, "failed", "the reload fails without a connection")
            verify(model.hasSnapshot, "and the snapshot stays on screen")
            verify(demo.find(tab, "keepingAwake").visible)
        }
    }
}
