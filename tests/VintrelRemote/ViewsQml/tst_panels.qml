import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView
import VintrelRemote.WelcomeView

// The diagnostic panels tab over a demo console: the offline notice only
// for a Mac that is not online and has no readings, the chosen kind shared
// by every Mac, a fresh panel on each change of kind, and the load status.
Item {
    id: stage
    width: 1100
    height: 800

    Component {
        id: tabComponent
        PanelsTab { anchors.fill: parent }
    }
    Component {
        id: statusComponent
        PanelLoadStatus { width: 400 }
    }
    Component {
        id: rootComponent
        RootView {
            anchors.fill: parent
            welcome: WelcomeModel {}
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "Panels"
        when: windowShown

        function cleanup() { stage.width = 1100 }

        function show(root, index) {
            const tab = createTemporaryObject(tabComponent, stage, { root: root, macID: demo.macID(root, index) })
            verify(tab)
            return tab
        }
        function item(parent, name) {
            const found = demo.find(parent, name)
            return found
        }

        function test_offlineNoticeOnlyWithoutReadings() {
            const root = demo.make(3, false)
            const tab = show(root, 1)
            verify(!item(tab, "panelScroller"), "a Mac that never answered shows the notice")
            compare(item(tab, "chipRow").count, 12, "every chip stays")
            compare(item(tab, "noticeButton").text, "Try now")
            demo.showPanels(root, 1)
            tryVerify(() => item(tab, "panelScroller") !== null)
        }

        // The one row of chips: faded at an edge while chips lie beyond it,
        // and scrolled sideways by a vertical wheel; in a page wide enough for
        // every chip, neither.
        function test_chipRowFadesAndTakesTheWheel_data() {
            return [
                { tag: "default window's page", width: 992, overflows: true },
                { tag: "wide page", width: 1500, overflows: false },
            ]
        }
        function test_chipRowFadesAndTakesTheWheel(data) {
            stage.width = data.width
            const root = demo.make(2, false)
            demo.showPanels(root, 1)
            const tab = show(root, 1)
            const row = item(tab, "chipRow")
            const leading = item(tab, "leadingFade")
            const trailing = item(tab, "trailingFade")
            tryCompare(trailing, "visible", data.overflows)
            verify(!leading.visible)
            mouseWheel(row, row.width / 2, row.height / 2, 0, -360)
            if (data.overflows) {
                tryVerify(() => row.atXEnd, 5000, "the wheel down reaches the last chips")
                tryVerify(() => leading.visible && !trailing.visible)
                mouseClick(findChild(tab, "chip_Bluetooth"))
                compare(tab.vesk, "Bluetooth")
                mouseWheel(row, row.width / 2, row.height / 2, 0, 360)
                tryVerify(() => row.atXBeginning && !leading.visible && trailing.visible)
            } else {
                verify(row.atXBeginning && row.atXEnd)
                verify(!trailing.visible)
            }
        }

        function test_theKindIsSharedAndAChangeStartsAfresh() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            demo.showPanels(root, 2)
            const first = show(root, 1)
            compare(first.vesk, "CPU", "a new console starts on the CPU panel")
            first.vesk = "Ports"
            const filter = item(first, "portsFilter")
            verify(filter)
            filter.text = "post"
            compare(item(first, "portsCount").text, "1 listening")
            first.vesk = "Sleep"
            first.vesk = "Ports"
            // The panel left behind goes at the next turn of the event loop.
            tryVerify(() => item(first, "portsFilter").text === "", 1000, "coming back starts the panel afresh")
            compare(item(first, "portsCount").text, "5 listening")

            const second = show(root, 2)
            compare(second.vesk, "Ports", "another Mac shows the same kind")
        }

        function test_anotherKindOpensAtTheTop() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = show(root, 1)
            tab.anchors.fill = undefined
            tab.height = 500
            tab.vesk = "Network"
            const scroller = item(tab, "panelScroller")
            tryVerify(() => scroller.contentHeight > scroller.height + 100,
                      1000, scroller.contentHeight + " in " + scroller.height)
            scroller.contentY = 100
            tab.vesk = "CPU"
            tryVerify(() => item(tab, "coresCard") !== null)
            compare(scroller.contentY, scroller.originY, "the CPU panel opens with its intro and headline in sight")
        }

        function visibleNamed(parent, name) {
            if (!parent || !parent.visible) return null
            if (parent.objectName === name) return parent
            for (let i = 0; i < parent.children.length; ++i) {
                const found = visibleNamed(parent.children[i], name)
                if (found) return found
            }
            return null
        }

        function test_updatedFollowsTheLiveReadings_data() {
            return [{ tag: "Sleep", vesk: "Sleep" }, { tag: "Bluetooth", vesk: "Bluetooth" }, { tag: "DNS", vesk: "DNS" },
                    { tag: "Containers", vesk: "Containers" }, { tag: "Images", vesk: "Containers", pane: "Images" }]
        }
        function test_updatedFollowsTheLiveReadings(data) {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = show(root, 1)
            tab.vesk = data.vesk
            if (data.pane) item(tab, "containersModel").pane = data.pane
            // The panel's first asking fails without a connection; the Mac's answer then arrives.
            demo.showPanels(root, 1)
            demo.showContainers(root, 1)
            // The containers' own asking every 5 s would fail here, without a connection.
            if (data.vesk === "Containers") item(tab, "containersModel").active = false
            let updated = null
            tryVerify(() => (updated = visibleNamed(tab, "updated")) !== null)
            compare(updated.text, "Updated Just now")
            demo.advance(root, 150)
            demo.nextReading(root, 1)
            verify(updated.text.startsWith("Updated 2 min"), updated.text)
        }

        function test_loadStatusStates() {
            const status = createTemporaryObject(statusComponent, stage, { look: "asking" })
            verify(status.visible)
            status.look = "nothing"
            verify(!status.visible)
            status.look = "failed"
            status.error = "This Mac is offline."
            let retried = 0
            status.retry.connect(() => ++retried)
            const button = demo.find(status, "tryAgain")
            verify(button.visible)
            mouseClick(button)
            mouseClick(button)
            compare(retried, 2, "once per click")
        }

        // The table's rows in sight, top to bottom.
        function processRows(parent) {
            const list = item(parent, "panelScroller")
            const rows = []
            for (let i = 0; list && i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row) rows.push(row)
            }
            return rows
        }
        function processNames(parent) { return processRows(parent).map(row => row.name) }

        // Right-click a process, let a new list move it (or end it and give
        // its pid to another) under the open menu, then choose an item.
        function test_theMenuActsOnTheProcessItOpenedFor_data() {
            return [
                { tag: "Inspect, moved", item: 0, ended: false, inspects: "com.apple.WebKit.WebContent" },
                { tag: "Quit, moved", item: 1, ended: false, title: "Quit com.apple.WebKit.WebContent on Render Node?" },
                { tag: "Force Quit, moved", item: 2, ended: false, title: "Force quit com.apple.WebKit.WebContent on Render Node?" },
                { tag: "Inspect, ended", item: 0, ended: true },
                { tag: "Quit, ended", item: 1, ended: true },
                { tag: "Force Quit, ended", item: 2, ended: true },
            ]
        }
        function test_theMenuActsOnTheProcessItOpenedFor(data) {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            root.detailTab = "Vesks"
            root.vesk = "Processes"
            const view = createTemporaryObject(rootComponent, stage, { root: root })
            root.openMac(demo.macID(root, 1))
            const page = item(view, "page").item
            const model = item(page, "processesModel")
            verify(model)
            demo.showPanels(root, 1)   // the panel's own asking failed without a connection
            tryVerify(() => processNames(page).length >= 3)
            const row = processRows(page)[2]
            compare(row.name, "com.apple.WebKit.WebContent")
            mouseClick(row, row.width / 3, row.height / 2, Qt.RightButton)
            const menu = item(page, "processMenu")
            tryVerify(() => menu.opened)

            if (data.ended) demo.replaceProcess(root, 1, 1204)
            else demo.moveProcesses(root, 1)
            verify(processNames(page)[2] !== "com.apple.WebKit.WebContent", "another process has its row now")
            mouseClick(menu.itemAt(data.item))
            tryVerify(() => !menu.visible)

            const banner = item(page, "actionBanner")
            const confirmation = item(page, "quitConfirmation")
            if (data.ended) {
                tryVerify(() => banner.visible)
                compare(banner.text, "That process has already quit.")
                verify(!model.quitting && !model.inspecting, "nothing asked of another process with that pid")
                return
            }
            verify(!banner.visible)
            if (data.inspects) {
                verify(model.inspecting)
                compare(model.inspector.name, data.inspects)
                return
            }
            tryVerify(() => confirmation.opened)
            compare(confirmation.title, data.title)
            const confirmed = createTemporaryObject(spyComponent, stage, { target: confirmation, signalName: "confirmed" })
            if (data.item === 1) {
                keyClick(Qt.Key_Return)
                compare(confirmed.count, 1, "Return confirms a quit")
            } else {
                keyClick(Qt.Key_Escape)
                compare(confirmed.count, 0)
            }
            tryVerify(() => !model.quitting)
        }

        function test_processesPanelShowsTheListAndCount() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = show(root, 1)
            tab.vesk = "Processes"
            const model = item(tab, "processesModel")
            verify(model)
            compare(item(tab, "processCount").text, "10 processes")
            tryVerify(() => processNames(tab).length === 10)
            compare(processNames(tab)[0], "swift-frontend")
            model.filter = "  postgres "
            tryVerify(() => processNames(tab).join() === "postgres")
            compare(item(tab, "processCount").text, "10 processes", "the count is before the filter")

            model.inspectRow(0)
            verify(model.inspecting)
            const sheet = item(tab, "processInspector")
            verify(sheet)
            tryVerify(() => sheet.opened)
            compare(model.inspector.name, "postgres")
            sheet.close()
            tryVerify(() => !model.inspecting, 1000, "closing the sheet clears the inspected row")
        }
    }
}
