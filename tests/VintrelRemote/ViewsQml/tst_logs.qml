import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The connection log page in the console window: its empty states, entries
// arriving while it is open, the filter and "Problems only", copy and clear.
Item {
    id: stage
    width: 1240
    height: 800

    Component {
        id: rootComponent
        RootView {
            anchors.fill: parent
            welcome: WelcomeModel {}
        }
    }

    TestCase {
        name: "Logs"
        when: windowShown

        function logsPage(model) {
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            verify(view)
            model.go("logs")
            let page = null
            tryVerify(() => (page = findChild(view, "logsPage")) !== null, 5000)
            return page
        }

        // An entry arriving puts one row on top: the rows shown stay, and so
        // does the place the user scrolled to.
        function test_aNewEntryLeavesTheRowsShown() {
            const model = demo.make(2, false)
            const page = logsPage(model)
            page.model.clear()  // whatever the console wrote while starting
            for (let entry = 0; entry < 60; ++entry) demo.addLog(model, "info", "Studio Mac Pro", "Reading " + entry + ".")
            const list = findChild(page, "logsList")
            tryVerify(() => list.count === 60 && list.height > 100)
            list.positionViewAtIndex(30, ListView.Beginning)
            const row = list.itemAtIndex(30)
            verify(row)
            const message = row.message
            const scrolled = list.contentY
            verify(scrolled > 0)
            demo.addLog(model, "warning", "Render Node", "The Mac stopped answering.")
            tryVerify(() => list.count === 61)
            list.forceLayout()
            verify(list.itemAtIndex(31) === row, "the same row, one place down")
            compare(row.message, message)
            verify(list.contentY > 0, "the list did not go back to the top")
        }

        function test_emptyStatesFilterAndClear() {
            const model = demo.make(2, false)
            const page = logsPage(model)
            verify(!findChild(page, "pageSubtitle").truncated, "the subtitle whole beside the controls")
            page.model.clear()  // whatever the console wrote while starting
            const empty = findChild(page, "logsEmpty")
            const copy = findChild(page, "copyButton")
            const clear = findChild(page, "clearButton")
            verify(empty.visible)
            compare(empty.title, "Nothing yet")
            compare(empty.message, "Connections to your Macs and the account are listed here as they happen.")
            verify(!copy.enabled && !clear.enabled)

            demo.addLog(model, "info", "Studio Mac Pro", "Connected.")
            demo.addLog(model, "warning", "Network", "This computer's network is down.")
            tryCompare(page.model, "count", 2)
            verify(!empty.visible)
            verify(copy.enabled && clear.enabled)
            const list = findChild(page, "logsList")
            tryCompare(list, "count", 2)

            mouseClick(findChild(page, "problemsOnly"))
            compare(page.model.count, 1)
            const filter = findChild(page, "logsFilter")
            filter.text = " studio "
            compare(page.model.count, 0)
            verify(empty.visible)
            compare(empty.title, "No entries match")
            compare(empty.message, "Try another filter, or turn off Problems only.")
            mouseClick(findChild(page, "problemsOnly"))
            compare(page.model.count, 1)
            filter.text = ""

            // Copy takes every entry, oldest first, whatever the filter shows.
            mouseClick(findChild(page, "problemsOnly"))
            compare(page.model.count, 1)
            demo.setClipboardText("")
            mouseClick(copy)
            const lines = demo.clipboardText().split("\n")
            compare(lines.length, 2)
            verify(lines[0].endsWith(" [info] Studio Mac Pro: Connected."), lines[0])
            verify(lines[1].endsWith(" [warning] Network: This computer's network is down."), lines[1])
            mouseClick(findChild(page, "problemsOnly"))

            mouseClick(clear)
            compare(page.model.count, 0)
            compare(empty.title, "Nothing yet")
            verify(!clear.enabled)
        }
    }
}
