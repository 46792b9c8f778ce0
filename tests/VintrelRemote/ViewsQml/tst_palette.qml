import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The command palette over the console window: the keys it takes from the
// field, the highlight, Return, Escape and the backdrop, and the empty list.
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
        name: "Palette"
        when: windowShown

        function cleanup() { Theme.reduceMotion = false }

        function openPalette(model) {
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            verify(view)
            model.showingPalette = true
            let palette = null
            tryVerify(() => (palette = findChild(view, "commandPalette")) !== null, 5000)
            const field = findChild(palette, "paletteField")
            tryVerify(() => field.activeFocus, 5000, "the field takes the keys at once")
            return palette
        }

        function test_arrowsWrapTextResetsAndReturnRuns() {
            const model = demo.make(4, true)
            const palette = openPalette(model)
            const entries = palette.model
            const field = findChild(palette, "paletteField")
            const count = entries.count
            verify(count > 5)
            compare(entries.highlighted, 0)
            keyClick(Qt.Key_Up)
            compare(entries.highlighted, count - 1, "up on the first wraps to the last")
            keyClick(Qt.Key_Down)
            compare(entries.highlighted, 0, "down on the last wraps to the first")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(entries.highlighted, 2)
            keyClick("l")
            compare(field.text, "l")
            compare(entries.highlighted, 0, "a text change puts the highlight back on the first entry")
            keyClick(Qt.Key_Up)
            compare(field.cursorPosition, 1, "the arrows never reach the field")
            field.text = "  logs "
            compare(entries.count, 1)
            keyClick(Qt.Key_Return)
            compare(model.showingPalette, false)
            compare(model.route, "logs")
        }

        // It grows from 0.98 as it fades in and shrinks as it fades out, at
        // once when motion is reduced; its prompt shows whole.
        function test_comesAndGoesWithAScaleAndFade() {
            const model = demo.make(2, false)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            const layer = findChild(view, "paletteLoader")
            model.showingPalette = true
            verify(layer.item)
            const panel = findChild(layer.item, "palettePanel")
            verify(layer.opacity < 1 && panel.scale < 1, "on its way in")
            tryCompare(layer, "opacity", 1)
            compare(panel.scale, 1)
            const field = findChild(layer.item, "paletteField")
            verify(panel.width > 620)
            verify(field.width >= field.implicitWidth, "the prompt with its example filters")
            tryVerify(() => field.activeFocus)
            keyClick(Qt.Key_Escape)
            compare(model.showingPalette, false)
            verify(layer.item !== null && !layer.enabled, "on its way out, taking no input")
            tryCompare(layer, "item", null)

            Theme.reduceMotion = true
            model.showingPalette = true
            compare(layer.opacity, 1)
            compare(findChild(layer.item, "palettePanel").scale, 1)
            model.showingPalette = false
            compare(layer.item, null)
            Theme.reduceMotion = false
        }

        function test_nothingMatchesAndReturnStaysOpen() {
            const model = demo.make(2, false)
            const palette = openPalette(model)
            const field = findChild(palette, "paletteField")
            field.text = "xq"
            const empty = findChild(palette, "nothingMatches")
            verify(empty.visible)
            compare(empty.text, "Nothing matches “xq”.")
            keyClick(Qt.Key_Down)
            compare(palette.model.highlighted, 0)
            keyClick(Qt.Key_Return)
            verify(model.showingPalette, "Return with nothing listed leaves the palette open")
        }

        function test_escapeAndBackdropClose() {
            const model = demo.make(2, false)
            let palette = openPalette(model)
            keyClick(Qt.Key_Escape)
            compare(model.showingPalette, false)
            const route = model.route
            palette = openPalette(model)
            compare(findChild(palette, "paletteField").text, "", "every showing starts afresh")
            mouseClick(findChild(palette, "palettePanel"), 300, 6)
            verify(model.showingPalette, "a click on the panel keeps it open")
            mouseClick(findChild(palette, "paletteBackdrop"), 20, 20)
            compare(model.showingPalette, false)
            compare(model.route, route, "closing runs nothing")
        }

        function test_liveChangesReachTheList() {
            const model = demo.make(2, false)
            demo.showReadings(model)
            const palette = openPalette(model)
            const list = findChild(palette, "paletteList")
            const name = "paletteRow:mac-" + demo.macID(model, 0)
            const row = () => Array.from(list.contentItem.children).find(item => item.objectName === name)
            const detail = () => row()?.detail ?? ""
            tryVerify(() => detail().startsWith("CPU "), 5000)
            const shown = row()
            demo.disconnectMac(model, 0)
            tryVerify(() => detail() === "Offline", 5000, "a Mac that goes offline reads so while the palette is open")
            verify(row() === shown, "the row changed in place, not made afresh")
        }

        function rowsOf(list) {
            return Array.from(list.contentItem.children).filter(item => String(item.objectName).startsWith("paletteRow:"))
        }
        function highlightedRow(list) { return rowsOf(list).find(row => row.highlighted) ?? null }

        // Readings every second change the Macs' rows while the user looks
        // further down: the list holds still and the highlight stays on its
        // entry, also when an entry above it goes.
        function test_theListHoldsStillWhileTheMacsChange() {
            const model = demo.make(8, false)
            demo.showReadings(model)
            const palette = openPalette(model)
            const entries = palette.model
            const list = findChild(palette, "paletteList")
            for (let step = 0; step < 14; ++step) keyClick(Qt.Key_Down)
            compare(entries.highlighted, 14)
            tryVerify(() => highlightedRow(list) !== null)
            const row = highlightedRow(list)
            const entry = row.entryID
            const scrolled = list.contentY
            verify(scrolled > 0, "the highlight was scrolled into sight")
            for (let mac = 0; mac < 8; ++mac) demo.nextReading(model, mac)
            wait(400)   // the list gathers changes for a moment
            verify(highlightedRow(list) === row, "the same row, not one made again")
            compare(row.entryID, entry)
            compare(list.contentY, scrolled, "the list did not go back to the top")

            findChild(palette, "paletteField").text = "ssh"
            tryVerify(() => entries.count >= 3)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            const chosen = highlightedRow(list).entryID
            verify(chosen !== "ssh-" + demo.macID(model, 0))
            demo.disconnectMac(model, 0)   // its SSH entry, above, goes
            tryVerify(() => entries.highlighted === 1, 2000)
            compare(highlightedRow(list).entryID, chosen, "the highlight stays on its entry")
            keyClick(Qt.Key_Return)
            compare(model.showingPalette, false)
        }

        function test_clickRunsThatRow() {
            const model = demo.make(4, true)
            const palette = openPalette(model)
            findChild(palette, "paletteField").text = "studio"
            const list = findChild(palette, "paletteList")
            let row = null
            tryVerify(() => (row = Array.from(list.contentItem.children).find(
                                  item => String(item.objectName).startsWith("paletteRow:group-")) ?? null) !== null, 5000)
            mouseClick(row, row.width / 2, row.height - 10)
            compare(model.showingPalette, false)
            compare(model.route, "macs")
            compare(demo.macsFilter(model), "group:\"Studio\"")
        }
    }
}
