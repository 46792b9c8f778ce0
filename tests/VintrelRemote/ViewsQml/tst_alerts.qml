import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The alerts and activity pages in the console window: their empty states,
// the alerts the console raises, rows that open a Mac, the history's
// toggle and its clearing after the question, and actions arriving.
Item {
    id: stage
    width: 1240
    height: 2600

    Component {
        id: rootComponent
        RootView {
            anchors.fill: parent
            welcome: WelcomeModel {}
        }
    }

    TestCase {
        name: "AlertsActivity"
        when: windowShown

        function pageOf(model, route) {
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            verify(view)
            model.go(route)
            let page = null
            tryVerify(() => (page = findChild(view, route + "Page")) !== null, 5000)
            return page
        }

        // The items whose objectName starts with `prefix`, in list order.
        function itemsNamed(item, prefix) {
            let found = []
            const visit = node => {
                if (node.objectName.startsWith(prefix) && node.visible) found.push(node)
                for (let i = 0; i < node.children.length; ++i) visit(node.children[i])
            }
            visit(item)
            return found.sort((a, b) => a.mapToItem(stage, 0, 0).y - b.mapToItem(stage, 0, 0).y)
        }

        function slices(page) {
            return itemsNamed(page, "alertsRow:").map(row => row.kind)
        }

        function test_allClearWithNoHistory() {
            const model = demo.make(2, false)
            const page = pageOf(model, "alerts")
            tryCompare(findChild(page, "alertsList"), "count", 10)
            compare(slices(page), ["header", "allClear", "historyTitle", "historyEmpty", "rulesTitle",
                                   "rule", "rule", "rule", "rule", "rule"])
            compare(findChild(page, "allClear").title, "All clear")
            compare(findChild(page, "historyNote").text, "Last 30 days")
            verify(!findChild(page, "clearHistoryButton").visible, "nothing to clear")
            compare(findChild(page, "rule:CPU is high").value, "Above 90% for 5 min")
            compare(findChild(page, "rule:Notifications").value, "On")
            // A cleared alert can name a Mac that is no longer paired.
            page.model.openMac(Qt.btoa("forgotten Mac id, 32 bytes long."), "History")
            compare(model.page, "alerts", "no Mac, no page")
            mouseClick(findChild(page, "alertSettingsButton"))
            compare(model.page, "settings")
        }

        function test_issuesAlertsAndRowsThatOpenAMac() {
            const model = demo.make(8, true)
            demo.showAlerts(model, 5)
            const page = pageOf(model, "alerts")
            tryVerify(() => slices(page).indexOf("record") > 0, 5000)
            const kinds = slices(page)
            compare(kinds.slice(0, 5), ["header", "issuesTitle", "issue", "alert", "alert"],
                    "the busy Mac's early issue, then the CPU and offline alerts; no all-clear")
            verify(findChild(page, "issueRow:Design MacBook"))

            const alerts = itemsNamed(page, "alertRow:")
            compare(alerts.length, 2)
            compare(alerts.map(row => row.alert.macName).sort(), ["Edit Bay 2", "Render Node"])
            const offline = alerts.find(row => row.alert.icon === "wifi.slash")
            compare(offline.alert.tint, "critical")
            compare(String(findChild(offline, "message").color), String(Theme.textSecondary), "the Mac's name is shown above")
            mouseClick(offline)
            compare(model.page, "mac")
            compare(model.pageMacID, demo.macID(model, 6))
            compare(demo.detailTab(model), "Management", "an offline alert opens the Management tab")

            const again = pageOf(model, "alerts")
            tryVerify(() => itemsNamed(again, "historyRow:").length === 5, 5000)
            const cleared = itemsNamed(again, "historyRow:").find(row => row.record.icon === "wifi.slash")
            compare(cleared.record.lasted, "lasted 8h 50m")
            mouseClick(cleared)
            compare(model.pageMacID, demo.macID(model, 0))
            compare(demo.detailTab(model), "History", "a cleared offline alert opens the History tab")
        }

        function test_clearHistoryAsksFirst() {
            const model = demo.make(8, true)
            demo.showAlerts(model, 3)
            const page = pageOf(model, "alerts")
            tryCompare(findChild(page, "historyNote"), "text", "3 in the last 30 days")
            const sheet = findChild(page, "clearAlertHistorySheet")

            mouseClick(findChild(page, "clearHistoryButton"))
            tryCompare(sheet, "opened", true)
            compare(sheet.title, "Clear the alert history?")
            compare(sheet.message, "Alerts that have cleared are removed from this list. Alerts that are active now stay.")
            mouseClick(findChild(sheet.contentItem, "cancelButton"))
            tryCompare(sheet, "opened", false)
            compare(findChild(page, "historyNote").text, "3 in the last 30 days", "Cancel keeps the history")

            // The link is a button on the keyboard too: Tab reaches it and
            // Space presses it.
            const clear = findChild(page, "clearHistoryButton")
            for (let tabs = 0; tabs < 100 && !clear.activeFocus; ++tabs) keyClick(Qt.Key_Tab)
            verify(clear.activeFocus, "Tab reaches Clear")
            keyClick(Qt.Key_Space)
            tryCompare(sheet, "opened", true)
            mouseClick(findChild(sheet.contentItem, "confirmButton"))
            tryCompare(sheet, "opened", false)
            tryCompare(findChild(page, "historyNote"), "text", "Last 30 days")
            // The list makes the new row's item when it next lays out.
            tryVerify(() => findChild(page, "historyEmpty") !== null, 5000, "the empty history's note, laid out")
            verify(findChild(page, "historyEmpty").visible)
            compare(itemsNamed(page, "historyRow:").length, 0)
            compare(itemsNamed(page, "alertRow:").length, 2, "the active alerts stay")
        }

        function test_historyShowsTwentyUntilAskedForAll() {
            const model = demo.make(8, true)
            demo.showAlerts(model, 21)
            const page = pageOf(model, "alerts")
            tryVerify(() => findChild(page, "historyToggle") !== null, 5000, "the toggle, laid out")
            compare(findChild(page, "historyToggle").text, "Show all 21")
            compare(itemsNamed(page, "historyRow:").length, 20)
            mouseClick(findChild(page, "historyToggle"))
            tryVerify(() => itemsNamed(page, "historyRow:").length === 21, 5000)
            tryCompare(findChild(page, "historyToggle"), "text", "Show fewer")
        }

        function test_activityNewestFirstAsActionsArrive() {
            const model = demo.make(4, false)
            const page = pageOf(model, "activity")
            const empty = findChild(page, "activityEmpty")
            compare(empty.title, "Nothing yet")
            compare(empty.message, "When you free a port or quit a process on a Mac, it is listed here.")

            demo.showActivity(model)
            tryCompare(findChild(page, "activityList"), "count", 6)
            tryVerify(() => itemsNamed(page, "activityRow:").length === 5, 5000, "every entry, laid out")
            const rows = itemsNamed(page, "activityRow:")
            compare(rows[0].entry.event, "Quit \u201CXcode\u201D (PID 812)")
            compare(findChild(rows[0], "detail").text, "Studio Mac Pro \u00B7 Failed: the process is still running")
            compare(findChild(rows[0], "outcomeIcon").name, "exclamationmark.circle.fill")
            compare(rows[4].entry.event, "Quit \u201Cnode\u201D (PID 4120)")
            compare(findChild(rows[4], "outcomeIcon").name, "checkmark.circle.fill")
            compare(rows[2].entry.succeeded, false, "a refusal is not a success")
        }
    }
}
