import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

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

    TestCase {
        name: "Panels"
        when: windowShown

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

        function test_processesPanelShowsTheListAndCount() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = show(root, 1)
            tab.vesk = "Processes"
            const model = item(tab, "processesModel")
            verify(model)
            compare(item(tab, "processCount").text, "10 processes")
            compare(model.rows.length, 10)
            compare(model.rows[0].name, "swift-frontend")
            model.filter = "  postgres "
            compare(model.rows.length, 1)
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

        function test_anOpenFileCopiesWhole() {
            stage.Window.window.requestActivate()
            tryVerify(() => stage.Window.active, 5000)
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = show(root, 1)
            tab.vesk = "Processes"
            const model = item(tab, "processesModel")
            model.inspectRow(0)
            demo.showPanels(root, 1, true)
            const sheet = item(tab, "processInspector")
            tryVerify(() => sheet.opened)
            let line = null
            tryVerify(() => (line = findChild(sheet.contentItem, "openFile")) !== null, 2000)
            verify(line.readOnly)
            const whole = line.line
            tryVerify(() => line.width > 0, 2000, "the sheet is laid out")
            mouseClick(line)
            tryVerify(() => line.activeFocus)
            compare(line.text, whole, "clicked into, the line is whole")
            line.selectAll()
            line.copy()
            compare(demo.clipboardText(), whole)
            sheet.close()
        }
    }
}
