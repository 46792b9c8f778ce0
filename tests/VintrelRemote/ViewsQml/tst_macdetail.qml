import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// A Mac's page in the console window: tabs and the live indicator, the
// header's buttons, the action banner, the offline notice and the dashboard.
Item {
    id: stage
    width: 1240
    height: 900

    Component {
        id: rootComponent
        RootView {
            anchors.fill: parent
            welcome: WelcomeModel {}
        }
    }

    TestCase {
        name: "MacDetail"
        when: windowShown

        function cleanup() {
            Theme.reduceMotion = false
            stage.width = stage.Window.window.width = 1240
            stage.height = stage.Window.window.height = 900
        }

        function pageOf(model, index) {
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            verify(view)
            model.openMac(demo.macID(model, index))
            const page = findChild(view, "page").item
            compare(page.objectName, "macDetailPage")
            return page
        }
        function fleet() {
            const model = demo.make(8, false)
            demo.showReadings(model)
            demo.showDetail(model, 2)
            return model
        }

        function test_tabsAndLiveIndicator() {
            const model = fleet()
            const page = pageOf(model, 2)
            const live = findChild(page, "liveIndicator")
            compare(model.detailTab, "Dashboard")
            verify(findChild(page, "dashboardCards").visible)
            tryCompare(live, "opacity", 1)
            compare(live.text, "Live \u00B7 every second")

            // The selection slides from the tab it was on to the one clicked.
            const selection = findChild(page, "selection")
            const history = findChild(page, "tabHistory")
            const under = tab => tab.mapToItem(selection.parent, 0, 0).x
            compare(selection.x, under(findChild(page, "tabDashboard")))
            mouseClick(history)
            compare(model.detailTab, "History")
            verify(selection.x < under(history) - 20, "on its way")
            // The tabs' own places move a little as the bold one changes.
            tryVerify(() => Math.abs(selection.x - under(history)) < 0.01 && Math.abs(selection.width - history.width) < 0.01)
            tryCompare(live, "visible", false)
            verify(findChild(page, "historyTab"))
            Theme.reduceMotion = true
            const device = findChild(page, "tabDevice")
            mouseClick(device)
            waitForRendering(page)
            compare(selection.x, under(device), "there at once when motion is reduced")
            Theme.reduceMotion = false
            mouseClick(history)

            // The keyboard reaches the tabs too: Tab to one, Space picks it.
            const management = findChild(findChild(page, "tabManagement"), "tabStop")
            for (let tabs = 0; tabs < 60 && !management.activeFocus; ++tabs) keyClick(Qt.Key_Tab)
            verify(management.activeFocus, "Tab reaches the Management tab")
            keyClick(Qt.Key_Space)
            compare(model.detailTab, "Management")
            mouseClick(history)

            // Every Mac's page shares the tab.
            model.openMac(demo.macID(model, 3))
            const other = findChild(stage, "page").item
            compare(model.detailTab, "History")
            verify(findChild(other, "historyTab"))

            model.detailTab = "Vesks"
            tryCompare(findChild(other, "liveIndicator"), "opacity", 1)
        }

        function deviceCards(page) {
            const tab = findChild(page, "deviceTab")
            verify(tab)
            const cards = []
            const grid = findChild(tab, "infoCard").parent
            for (let i = 0; i < grid.children.length; ++i)
                if (grid.children[i].objectName === "infoCard") cards.push(grid.children[i])
            return cards
        }
        function rowsOf(card) {
            const rows = {}
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === "infoRow") rows[child.label] = child
                    else walk(child)
                }
            }
            walk(card)
            return rows
        }

        function test_deviceTabOfAnOnlineAndAnOfflineMac() {
            const model = fleet()
            model.detailTab = "Device"
            const page = pageOf(model, 2)
            const cards = deviceCards(page)
            compare(cards.map(c => c.title), ["System", "Hardware", "Connection", "Account"])
            // Two to a row, side by side.
            compare(cards[0].y, cards[1].y)
            verify(cards[1].x > cards[0].x + cards[0].width)
            verify(cards[2].y > cards[0].y)

            const system = rowsOf(cards[0])
            compare(system["Model"].value, "MacBook Pro \u00B7 MacBookPro18,3")
            compare(system["Local hostname"].mono, true)
            const hardware = rowsOf(cards[1])
            compare(hardware["Chip"].value, "Apple M2 Max")
            compare(hardware["Volumes"].value, "3")
            const connection = rowsOf(cards[2])
            compare(connection["Status"].value, "Online")
            compare(connection["Status"].dot, Theme.good)
            compare(connection["Route"].value, "Local network (Bonjour) \u00B7 13 ms")
            compare(connection["Last seen"].value, "Now")
            compare(Object.keys(rowsOf(cards[3])), ["Named", "Bonjour name", "Added on", "Key fingerprint", "Requests it answers"])

            model.openMac(demo.macID(model, 6))
            const offline = deviceCards(findChild(stage, "page").item)
            const status = rowsOf(offline[2])["Status"]
            compare(status.value, "Offline")
            compare(status.dot, Theme.textTertiary)
            compare(rowsOf(offline[1])["Memory"].value, "\u2014")
            compare(rowsOf(offline[0])["Computer name"].value, "\u2014")
        }

        function test_headerOfAnOnlineMac() {
            const model = fleet()
            const page = pageOf(model, 2)
            compare(findChild(page, "routePill").text, "LAN \u00B7 13 ms")
            verify(findChild(page, "uptime").text.startsWith("Up 3d"))
            verify(findChild(page, "sshButton").enabled)
            mouseClick(findChild(page, "sshButton"))
            verify(model.sshMac !== "")
            model.dismiss("ssh")
            mouseClick(findChild(page, "tunnelsButton"))
            verify(model.tunnelsMac !== "")
        }

        // From the smallest window to a wide one, with a long name or an
        // offline Mac: the title's pieces end before the buttons, the chips
        // sit beside the buttons while the whole title fits there and under
        // them otherwise, and all stays inside the page.
        function test_headerPiecesApartAtEveryWidth_data() {
            const longName = "Design MacBook Pro of the second floor studio"
            const reason = "This Mac did not prove it is the one in your account. If it was reset, remove it and add it again from that Mac."
            return [
                { tag: "smallest window", width: 1040, mac: 2, name: "", reason: "", beside: false, whole: true },
                { tag: "smallest window, long name", width: 1040, mac: 2, name: longName, reason: "", beside: false, whole: false },
                { tag: "smallest window, offline", width: 1040, mac: 6, name: "", reason: reason, beside: false, whole: true },
                { tag: "between", width: 1160, mac: 2, name: longName, reason: "", beside: false, whole: false },
                { tag: "default window", width: 1240, mac: 2, name: "", reason: "", beside: false, whole: true },
                { tag: "default window, long name", width: 1240, mac: 2, name: longName, reason: "", beside: false, whole: false },
                { tag: "default window, offline", width: 1240, mac: 6, name: "", reason: reason, beside: false, whole: true },
                { tag: "wide", width: 1600, mac: 2, name: "", reason: "", beside: true, whole: true },
                { tag: "wide, offline", width: 1600, mac: 6, name: "", reason: "", beside: true, whole: true },
            ]
        }
        function test_headerPiecesApartAtEveryWidth(data) {
            stage.width = data.width
            stage.height = 680
            const model = fleet()
            if (data.name !== "") {
                const tab = managementOf(model, data.mac)
                findChild(tab, "nameField").text = data.name
                mouseClick(findChild(tab, "saveName"))
                model.detailTab = "Dashboard"
            }
            if (data.reason !== "") demo.takeOffline(model, data.mac, data.reason)
            const page = pageOf(model, data.mac)
            const header = findChild(page, "detailHeader")
            if (data.name !== "") tryCompare(findChild(header, "macName"), "text", data.name)
            waitForRendering(header)
            const box = item => {
                const at = item.mapToItem(header, 0, 0)
                return { left: at.x, top: at.y, right: at.x + item.width, bottom: at.y + item.height }
            }
            const ssh = box(findChild(header, "sshButton"))
            const tunnels = box(findChild(header, "tunnelsButton"))
            const chips = box(findChild(header, "chips"))
            for (const name of ["macName", "statusLabel", "routePill", "subtitle", "uptime", "offlineReason", "titleBlock"]) {
                const item = findChild(header, name)
                if (!item.visible) continue
                verify(box(item).right <= ssh.left - 14, name + " ends at " + box(item).right + ", the buttons start at " + ssh.left)
            }
            verify(findChild(header, "macName").width > 40, "the name keeps a few letters")
            verify(ssh.right <= tunnels.left)
            if (data.beside) verify(chips.left >= tunnels.right + 14)
            else verify(chips.top >= Math.max(ssh.bottom, box(findChild(header, "titleBlock")).bottom))
            verify(chips.right <= header.width + 0.5 && tunnels.right <= header.width + 0.5, "inside the page")
            compare(findChild(header, "macName").truncated, !data.whole, "the name whole where it fits")
            verify(!findChild(header, "subtitle").truncated, "the subtitle whole")
            if (data.reason !== "") verify(!findChild(header, "offlineReason").truncated, "the reason whole")
            // What the eye sees apart, the pointer reaches: each button answers
            // a click, and an offline Mac's stay shut.
            const sshButton = findChild(header, "sshButton")
            mouseClick(sshButton)
            compare(model.sshMac !== "", sshButton.enabled, "SSH at " + data.width)
            model.dismiss("ssh")
            const tunnelsButton = findChild(header, "tunnelsButton")
            mouseClick(tunnelsButton)
            compare(model.tunnelsMac !== "", tunnelsButton.enabled, "Tunnels at " + data.width)
            model.dismiss("tunnels")
        }

        function test_gpuAndProcessButtonsOpenTheirPanels() {
            const model = fleet()
            const page = pageOf(model, 2)
            mouseClick(findChild(page, "openGpuVesk"))
            compare(model.vesk, "GPU")
            compare(model.detailTab, "Vesks")
            model.detailTab = "Dashboard"
            const shown = findChild(stage, "page").item
            const flick = findChild(shown, "dashboard")
            flick.contentY = flick.contentHeight - flick.height
            const button = findChild(shown, "openProcessVesk")
            verify(button)
            mouseClick(button)
            compare(model.vesk, "Processes")
            compare(model.detailTab, "Vesks")
        }

        // The banner comes down and fades in, is replaced in place, and
        // leaves the same way with its last words; at once when motion is reduced.
        function test_bannerIsReplacedAndDismissed() {
            const model = fleet()
            const page = pageOf(model, 2)
            const banner = findChild(page, "actionBanner")
            verify(!banner.visible)
            demo.showBanner(model, 2, "Quit Xcode.", false)
            verify(banner.opacity < 1 && banner.y < 14, "on its way in")
            tryCompare(banner, "opacity", 1)
            // The slide and the fade end on the same frame or the next.
            tryCompare(banner, "y", 14)
            compare(banner.isError, false)
            demo.showBanner(model, 2, "Not sent: the Mac is offline.", true)
            compare(findChild(banner, "bannerText").text, "Not sent: the Mac is offline.")
            compare(banner.isError, true)
            compare(banner.opacity, 1, "replaced in place")
            mouseClick(findChild(banner, "dismissBanner"))
            verify(banner.visible, "on its way out")
            compare(findChild(banner, "bannerText").text, "Not sent: the Mac is offline.")
            tryVerify(() => !banner.visible)

            Theme.reduceMotion = true
            demo.showBanner(model, 2, "Quit Xcode.", false)
            compare(banner.opacity, 1)
            compare(banner.y, 14)
            waitForRendering(page)
            mouseClick(findChild(banner, "dismissBanner"))
            verify(!banner.visible)
            Theme.reduceMotion = false
        }

        function test_offlineAndDisconnectedMacs() {
            const model = fleet()
            let page = pageOf(model, 6)
            verify(!findChild(page, "sshButton").enabled)
            verify(!findChild(page, "routePill").visible)
            const button = findChild(page, "noticeButton")
            verify(button.visible)
            compare(button.text, "Try now")

            demo.disconnectMac(model, 6)
            tryCompare(button, "text", "Connect")
            compare(findChild(page, "dashboardCards").visible, false)
        }

        function test_waitingForFirstReadings() {
            const model = fleet()
            demo.connectMac(model, 7)
            const page = pageOf(model, 7)
            verify(findChild(page, "readingIndicator").visible)
            verify(!findChild(page, "dashboardCards").visible)
        }

        function test_dashboardCards() {
            const model = fleet()
            const page = pageOf(model, 2)
            compare(findChild(page, "loadLine").text, "Load 3.42  2.90  2.15")
            compare(findChild(page, "gpuMessage").visible, false)
            compare(findChild(page, "diskCaption").text, "Startup disk \u00B7 Whole drive (disk3), shared with Data")
            const picker = findChild(page, "volumePicker")
            verify(picker.visible)
            compare(picker.currentText, "Macintosh HD")
            picker.activated(2)
            compare(picker.currentText, "Backup")
            compare(findChild(page, "diskCaption").text, "External")
            verify(findChild(page, "memorySegments").visible)
        }
    
        function historyOf(model, index) {
            model.detailTab = "History"
            const page = pageOf(model, index)
            const tab = findChild(page, "historyTab")
            verify(tab)
            return tab
        }

        function test_rangesAndTheCustomEditor() {
            const model = fleet()
            const tab = historyOf(model, 2)
            const history = findChild(tab, "historyModel")
            mouseClick(findChild(tab, "range1W"))
            compare(history.range, "1W")
            verify(findChild(tab, "chart0").visible)
            mouseClick(findChild(tab, "rangeLive"))
            compare(history.range, "Live")

            mouseClick(findChild(tab, "rangeCustom"))
            compare(history.range, "Live", "the Custom segment opens the editor only")
            const editor = findChild(stage, "customRangeEditor")
            tryCompare(editor, "opened", true)
            verify(findChild(editor.contentItem, "untilNow").checked)
            // The grid opens on the month of the start, three days back.
            compare(findChild(editor.contentItem, "FromMonth").text, "May 2026")
            compare(findChild(editor.contentItem, "rangeProblem").visible, false)
            mouseClick(findChild(editor.contentItem, "showRange"))
            tryCompare(editor, "opened", false)
            compare(history.range, "Custom")
            compare(history.customEnd, 0)
            compare(history.customStart, history.now - 259200)
            verify(history.ranges[7].title.endsWith("– now"), history.ranges[7].title)

            // A start at or after the end is refused.
            compare(history.editorProblem(history.now - 60, history.now - 60, false), "The start must be before the end.")
            compare(history.editorProblem(history.now - 120, history.now - 60, false), "")
            mouseClick(findChild(tab, "range24H"))
            compare(history.customEnd, 0, "other ranges leave the stored custom range alone")
            compare(history.customStart, history.now - 259200)
        }

        // In the smallest window's height: under its segment while "Until
        // now" keeps it short, and inside the window however tall it grows.
        function test_theCustomEditorOpensInsideTheWindow_data() {
            return [{ tag: "1040", width: 1040 }, { tag: "1240", width: 1240 }, { tag: "1900", width: 1900 }]
        }
        function test_theCustomEditorOpensInsideTheWindow(data) {
            const window = stage.Window.window
            stage.width = window.width = data.width
            stage.height = window.height = 680
            const model = fleet()
            const tab = historyOf(model, 2)
            const history = findChild(tab, "historyModel")
            // The last custom range ran until now.
            history.applyCustom(history.now - 3600, 0)
            mouseClick(findChild(tab, "rangeLive"))
            const custom = findChild(tab, "rangeCustom")
            mouseClick(custom)
            const editor = findChild(stage, "customRangeEditor")
            tryCompare(editor, "opened", true)
            const untilNow = findChild(editor.contentItem, "untilNow")
            verify(untilNow.checked)
            // Measured once the page has come to rest.
            const placed = under => {
                const box = editor.background.mapToItem(stage, 0, 0)
                const segment = custom.mapToItem(stage, 0, 0)
                return box.x >= 0 && box.x + editor.width <= window.width && box.y >= 0 && box.y + editor.height <= window.height
                    && box.x < segment.x + custom.width && box.x + editor.width > segment.x
                    && (!under || box.y >= segment.y + custom.height)
            }
            tryVerify(() => placed(true), 2000, "inside the window, under its segment")
            mouseClick(untilNow)
            verify(findChild(editor.contentItem, "ToMonth").visible)
            tryVerify(() => placed(false), 2000, "taller, still inside the window")
            verify(findChild(editor.contentItem, "showRange").enabled)

            keyClick(Qt.Key_Return)
            tryCompare(editor, "opened", false)
            compare(history.range, "Custom", "Return presses Show")
            verify(history.customEnd > 0)
        }

        function test_exportWritesTheWindowOrSaysWhyNot() {
            const model = fleet()
            const tab = historyOf(model, 2)
            const history = findChild(tab, "historyModel")
            mouseClick(findChild(tab, "range24H"))

            const path = demo.temporaryPath("export.csv")
            demo.answerSaveWith(path)
            mouseClick(findChild(tab, "exportButton"))
            compare(demo.proposedSaveName(), "Design MacBook history 24H.csv")
            const text = demo.fileText(path)
            verify(text.startsWith("time,online,cpu,gpu,memory,swapBytes,disk,networkIn,networkOut,diskRead,diskWrite"), text.slice(0, 120))
            verify(text.split("\n").length > 200)

            // A folder that cannot exist: the path runs under a regular file.
            demo.answerSaveWith(path + "/inside.csv")
            mouseClick(findChild(tab, "exportButton"))
            const banner = findChild(findChild(stage, "page").item, "actionBanner")
            tryCompare(banner, "opacity", 1)
            verify(banner.text.startsWith("Could not save the CSV: "), banner.text)
            verify(banner.isError)

            demo.answerSaveWith("")
            // Off the button first: its help text stands over the banner.
            const exportButton = findChild(tab, "exportButton")
            mouseMove(stage, 5, 5)
            tryVerify(() => !exportButton.ToolTip.toolTip.visible)
            waitForRendering(findChild(stage, "page").item)
            mouseClick(findChild(findChild(stage, "page").item, "dismissBanner"))
            tryVerify(() => !banner.visible)
            mouseClick(findChild(tab, "exportButton"))
            verify(!banner.visible, "a cancelled save says nothing")
        }

        // Readings that leave a chart's labels as they were repaint only its
        // plot: the picture must be the one a whole drawing gives.
        function test_chartsRedrawnByReadingsMatchAWholeDrawing() {
            // Still figures: a chip fading to its new value would differ too.
            Theme.reduceMotion = true
            const model = fleet()
            const tab = historyOf(model, 2)
            // The day's labels hold their minute over these readings, while
            // the newest buckets change.
            mouseClick(findChild(tab, "range24H"))
            waitForRendering(tab)
            for (let i = 0; i < 5; ++i) {
                demo.nextReading(model, 2)
                waitForRendering(tab)
            }
            const byReadings = grabImage(tab)
            // New colours draw every chart whole; the old ones draw them whole again.
            const appearance = Theme.appearance
            Theme.appearance = appearance === "dark" ? "light" : "dark"
            waitForRendering(tab)
            Theme.appearance = appearance
            waitForRendering(tab)
            const whole = grabImage(tab)
            Theme.reduceMotion = false
            verify(whole.equals(byReadings))
        }

        // The label of a hovered chart stands on the plot's top, off the
        // lines, and names each series beside a dot of its colour.
        function test_hoverLabelStandsAboveThePlot() {
            const model = fleet()
            const tab = historyOf(model, 2)
            mouseClick(findChild(tab, "range24H"))
            const chart = findChild(tab, "chart0")
            const label = findChild(chart, "hoverLabel")
            verify(!label.visible)
            mouseMove(chart, chart.width / 2, chart.height / 2)
            tryVerify(() => label.visible, 5000)
            compare(label.y + label.height, chart.plotTop)
            compare(chart.hoverLabel.rows.length, 1)
            verify(/^CPU \d+%$/.test(chart.hoverLabel.rows[0].text), chart.hoverLabel.rows[0].text)
            compare(chart.hoverLabel.rows[0].metric, "cpu")
            verify(/\d:\d\d:\d\d/.test(findChild(label, "hoverDate").text), "a day or less: the time with seconds")
            verify(Math.abs(label.x + label.width / 2 - chart.hoverX) < 1, "centred on the rule")
            mouseClick(findChild(tab, "range1W"))
            mouseMove(chart, chart.width / 2 + 1, chart.height / 2)
            tryVerify(() => !/\d:\d\d:\d\d/.test(findChild(label, "hoverDate").text), 5000, "over a day: the date and time")
            mouseMove(tab, 2, 2)
            tryVerify(() => !label.visible, 5000)
        }

        function test_stripLabelsOfLiveCarrySeconds() {
            const model = fleet()
            const tab = historyOf(model, 2)
            const history = findChild(tab, "historyModel")
            mouseClick(findChild(tab, "rangeLive"))
            compare(history.connectivity.labels.length, 5)
            for (const text of history.connectivity.labels) verify(/\d:\d\d:\d\d/.test(text), text)
            mouseClick(findChild(tab, "range6H"))
            for (const text of history.connectivity.labels) verify(!/\d:\d\d:\d\d/.test(text), text)
        }

        function test_chartsOfAnEmptyHistory() {
            const model = fleet()
            const tab = historyOf(model, 6)
            const charts = findChild(tab, "historyModel").charts
            compare(charts.length, 6)
            for (const chart of charts) verify(chart.empty, chart.title)
            compare(charts[1].emptyNote, "Update Vintrel on this Mac to record its GPU.")
            compare(charts[0].emptyNote, "Nothing recorded in this range yet.")
        }
    
        function managementOf(model, index) {
            model.detailTab = "Management"
            const page = pageOf(model, index)
            const tab = findChild(page, "managementTab")
            verify(tab)
            return tab
        }

        function test_renameAndConnection() {
            const model = fleet()
            const tab = managementOf(model, 2)
            const field = findChild(tab, "nameField")
            const save = findChild(tab, "saveName")
            compare(field.text, "")
            verify(!save.enabled, "nothing typed, nothing to save")
            field.text = "  Studio Desk  "
            verify(save.enabled)
            mouseClick(save)
            tryCompare(findChild(findChild(stage, "page").item, "macName"), "text", "Studio Desk")
            verify(save.enabled, "the field keeps the text as typed, the nickname is trimmed")

            verify(findChild(tab, "disconnectButton").visible)
            mouseClick(findChild(tab, "disconnectButton"))
            tryCompare(findChild(tab, "connectButton"), "visible", true)
            verify(findChild(tab, "connectionText").text.startsWith("Disconnected by you."))
            compare(findChild(tab, "alertsCard").rows.length, 0)
            compare(findChild(findChild(tab, "actionsCard"), "emptyText").text, "No actions yet.")
            mouseClick(findChild(findChild(tab, "alertsCard"), "cardLink"))
            compare(model.page, "settings")
        }

        function test_alertAndActionRowsWithoutTheMacName() {
            const model = fleet()
            demo.showAlerts(model, 0)
            demo.showActivity(model)
            const tab = managementOf(model, 1)
            const alertsCard = findChild(tab, "alertsCard")
            compare(alertsCard.rows.length, 1)
            compare(alertsCard.rows[0].message, "CPU above 90% for 5 min")
            compare(alertsCard.rows[0].showMac, false)
            const actions = findChild(tab, "actionsCard")
            compare(actions.rows.length, 1)
            compare(actions.rows[0].detail, "Run failed: the Mac does not allow actions from this console",
                    "the outcome alone, without the Mac's name")
            compare(actions.rows[0].icon, "exclamationmark.circle.fill")

            let row = null
            tryVerify(() => (row = findChild(tab, "alertRow:" + alertsCard.rows[0].id)) !== null, 5000)
            compare(String(findChild(row, "message").color), String(Theme.label), "the message in the primary colour")
            mouseClick(row)
            compare(model.detailTab, "Dashboard", "a CPU alert opens the dashboard")
            compare(model.pageMacID, demo.macID(model, 1))
        }

        function test_clearHistoryAndForget() {
            const model = fleet()
            let tab = managementOf(model, 2)
            mouseClick(findChild(tab, "clearHistory"))
            const clear = findChild(tab, "clearSheet")
            tryCompare(clear, "opened", true)
            compare(clear.title, "Clear the history of Design MacBook?")
            mouseClick(findChild(clear.contentItem, "confirmButton"))
            tryCompare(clear, "opened", false)
            model.detailTab = "History"
            const history = findChild(findChild(stage, "page").item, "historyModel")
            compare(history.recordedNote, "Nothing recorded yet.")

            model.detailTab = "Management"
            tab = findChild(findChild(stage, "page").item, "managementTab")
            mouseClick(findChild(tab, "forgetMac"))
            const forget = findChild(tab, "forgetSheet")
            tryCompare(forget, "opened", true)
            compare(forget.message, "It is removed from this console. To add it again, choose Add to my account in Vintrel on that Mac.")
            mouseClick(findChild(forget.contentItem, "cancelButton"))
            tryCompare(forget, "opened", false)
            compare(model.page, "mac", "Cancel changes nothing")
            mouseClick(findChild(tab, "forgetMac"))
            tryCompare(forget, "opened", true)
            mouseClick(findChild(forget.contentItem, "confirmButton"))
            tryCompare(model, "page", "macs")
            compare(demo.macID(model, 7), "", "one Mac fewer")
        }
    }
}
