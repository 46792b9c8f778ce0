import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The Macs list over demo consoles: sorting by its header cells, folding
// sections, opening a Mac from a row, and the group sheets.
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
        name: "Macs"
        when: windowShown

        function cleanup() {
            stage.width = 1240
            stage.height = 800
        }

        function showMacs(count, grouped) {
            const model = demo.make(count, grouped)
            demo.showReadings(model)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            model.go("macs")
            const page = findChild(view, "page").item
            compare(page.objectName, "macsPage")
            const list = findChild(page, "macsList")
            tryVerify(() => list.visible && list.count > 0, 5000)
            return { model: model, view: view, page: page, list: list }
        }
        // The rows as "kind:name" for Macs and "kind:key" otherwise.
        function rowsOf(list) {
            const rows = []
            for (let index = 0; index < list.count; ++index) {
                list.positionViewAtIndex(index, ListView.Contain)
                const item = list.itemAtIndex(index)
                rows.push(item.kind + ":" + (item.mac ? item.mac.name : item.sectionKey))
            }
            return rows
        }
        function macRows(list) {
            return rowsOf(list).filter(row => row.startsWith("tableRow:")).map(row => row.slice(9))
        }

        function test_headerClicksSortAndTurnTheChevron() {
            const s = showMacs(5, false)
            compare(macRows(s.list), ["Design MacBook", "Kitchen iMac", "Lab Mini", "Render Node", "Studio Mac Pro"])
            const cpu = findChild(s.list, "header-cpu")
            verify(!findChild(cpu, "arrow").visible)
            compare(findChild(findChild(s.list, "header-name"), "arrow").name, "chevron.up")
            mouseClick(cpu)
            compare(findChild(cpu, "arrow").name, "chevron.down")
            verify(!findChild(findChild(s.list, "header-name"), "arrow").visible)
            // Busiest first: the demo's Render Node runs at 94 %.
            tryVerify(() => macRows(s.list)[0] === "Render Node")
            mouseClick(findChild(s.list, "header-cpu"))
            compare(findChild(findChild(s.list, "header-cpu"), "arrow").name, "chevron.up")
            verify(macRows(s.list)[4] === "Render Node")
            mouseClick(findChild(s.list, "header-name"))
            compare(macRows(s.list)[0], "Design MacBook")
        }

        function test_sectionsFoldFromTheirHeaders() {
            const s = showMacs(5, true)
            compare(rowsOf(s.list).filter(row => row.startsWith("section:")),
                    ["section:group-studio", "section:group-lab", "section:ungrouped"])
            const header = findChild(s.list, "sectionHeader-group-studio")
            compare(findChild(header, "chevron").rotation, 90)
            verify(findChild(header, "groupMenuButton").visible)
            verify(!findChild(findChild(s.list, "sectionHeader-ungrouped"), "groupMenuButton").visible,
                   "the Macs in no group have no group menu")
            mouseClick(findChild(header, "fold"))
            tryVerify(() => macRows(s.list).indexOf("Studio Mac Pro") < 0)
            verify(rowsOf(s.list).indexOf("section:group-studio") >= 0, "a folded section keeps its header")
            compare(findChild(findChild(s.list, "sectionHeader-group-studio"), "chevron").rotation, 0)
            mouseClick(findChild(findChild(s.list, "sectionHeader-group-studio"), "fold"))
            tryVerify(() => macRows(s.list).indexOf("Studio Mac Pro") >= 0)
        }

        function test_buttonsShowTheirSymbolsAndHelp() {
            const s = showMacs(5, true)
            const newGroup = findChild(s.page, "newGroupButton")
            compare(findChild(newGroup, "buttonSymbol").name, "folder.badge.plus")
            verify(findChild(newGroup, "buttonSymbol").visible)
            compare(findChild(findChild(s.page, "addMacButton"), "buttonSymbol").name, "plus")
            // The help texts show while the pointer rests on them.
            mouseMove(newGroup, newGroup.width / 2, newGroup.height / 2)
            tryVerify(() => newGroup.hovered, 5000)
            const more = findChild(findChild(s.list, "sectionHeader-group-studio"), "groupMenuButton")
            mouseMove(more, more.width / 2, more.height / 2)
            tryVerify(() => more.containsMouse, 5000)
            compare(findChild(s.page, "macsList").model.groupMenuHelp, "Add Macs to, rename or delete this group")
        }

        function test_rowsAndSectionsOpenTheSharedMenu() {
            const s = showMacs(5, true)
            const menu = findChild(s.view, "pageMacMenu")
            const row = findChild(s.list, "tableRow-Render Node")
            mouseClick(row, 200, row.height / 2, Qt.RightButton)
            tryVerify(() => menu.opened, 5000)
            compare(menu.kind, "mac")
            compare(menu.target, demo.macID(s.model, 1))
            verify(menu.count > 0)
            menu.close()
            tryVerify(() => !menu.visible, 5000)
            compare(s.model.page, "macs", "a right click opens no Mac")

            mouseClick(findChild(findChild(s.list, "sectionHeader-group-studio"), "groupMenuButton"))
            tryVerify(() => menu.opened, 5000)
            compare(menu.kind, "group")
            compare(menu.target, "group-studio")
            menu.close()
            tryVerify(() => !menu.visible, 5000)

            // A right click anywhere along a group's header, as on its name;
            // the Macs in no group have no menu.
            const header = findChild(s.list, "sectionHeader-group-lab")
            for (const x of [40, header.width / 2]) {
                mouseClick(header, x, header.height / 2, Qt.RightButton)
                tryVerify(() => menu.opened, 5000)
                compare(menu.target, "group-lab")
                menu.close()
                tryVerify(() => !menu.visible, 5000)
            }
            const ungrouped = findChild(s.list, "sectionHeader-ungrouped")
            mouseClick(ungrouped, ungrouped.width / 2, ungrouped.height / 2, Qt.RightButton)
            wait(50)
            verify(!menu.visible)
        }

        function test_rowClickOpensTheMacOnItsDashboard() {
            const s = showMacs(3, false)
            const row = findChild(s.list, "tableRow-Render Node")
            verify(row)
            mouseClick(row, 200, row.height / 2)
            compare(s.model.page, "mac")
            compare(s.model.pageMacID, demo.macID(s.model, 1))
            compare(demo.detailTab(s.model), "Dashboard")
        }

        // The subtitle whole beside the controls, wrapped where the window is
        // small; the filter wide enough for its example filters where the
        // window has room, and 240 points otherwise.
        function test_headerAtTheDefaultAndTheSmallestWindow_data() {
            return [
                { tag: "default", width: 1240, height: 800, wholePrompt: true },
                { tag: "smallest", width: 1040, height: 680, wholePrompt: false },
            ]
        }
        function test_headerAtTheDefaultAndTheSmallestWindow(data) {
            stage.width = data.width
            stage.height = data.height
            const s = showMacs(12, true)
            waitForRendering(s.page)
            const subtitle = findChild(s.page, "pageSubtitle")
            const field = findChild(s.page, "filterField")
            const filter = field.parent
            compare(subtitle.text, "10 of 12 online \u00B7 updating live")
            verify(!subtitle.truncated)
            verify(subtitle.mapToItem(s.page, subtitle.contentWidth, 0).x < filter.mapToItem(s.page, 0, 0).x, "the subtitle ends before the filter")
            verify(filter.width >= 240)
            compare(field.width >= field.implicitWidth, data.wholePrompt, "the prompt whole")
            const add = findChild(s.page, "addMacButton")
            verify(add.mapToItem(s.page, add.width, 0).x <= s.page.width - 28 + 0.5, "inside the page")
        }

        function test_filterAndEmptyStates() {
            const s = showMacs(4, false)
            const field = findChild(s.page, "filterField")
            verify(!findChild(s.page, "clearFilter").visible)
            field.forceActiveFocus()
            keyClick("z")
            keyClick("z")
            tryVerify(() => findChild(s.page, "noMatch").visible)
            verify(findChild(s.page, "clearFilter").visible)
            mouseClick(findChild(s.page, "clearFilter"))
            compare(demo.macsFilter(s.model), "")
            tryVerify(() => s.list.visible)
            verify(!findChild(s.page, "clearFilter").visible)
        }

        function test_groupSheetReturnFocusAndRefusal() {
            const s = showMacs(4, true)
            s.model.runMacMenu(demo.macID(s.model, 2), "newGroup", "")
            const sheet = findChild(s.view, "groupSheet")
            tryVerify(() => sheet.opened, 5000)
            compare(findChild(sheet, "explanation").text, "The Mac moves into the new group. A Mac is in one group at most.")
            const name = findChild(sheet, "groupName")
            tryVerify(() => name.activeFocus)
            verify(!findChild(sheet, "saveButton").enabled)
            keyClick(Qt.Key_Space)
            verify(!findChild(sheet, "saveButton").enabled, "blank is no name")
            keyClick(Qt.Key_Return)
            compare(findChild(sheet, "problemText").text, "Give the group a name.")
            verify(findChild(sheet, "problem").visible)
            keyClick("s")
            verify(!findChild(sheet, "problem").visible, "typing clears the refusal")
            name.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const key of "studio") keyClick(key)
            keyClick(Qt.Key_Return)
            compare(findChild(sheet, "problemText").text, "There is already a group with that name.")
            keyClick(Qt.Key_Backspace)
            for (const key of "x") keyClick(key)
            keyClick(Qt.Key_Return)
            tryVerify(() => s.model.groupSheet === "")
            tryVerify(() => !sheet.visible, 5000)
            tryVerify(() => findChild(s.list, "sectionHeader-group-studio") !== null)
        }

        function test_renameStartsFromTheNameAndDeleteAsks() {
            const s = showMacs(4, true)
            s.model.runGroupMenu("group-studio", "rename", "")
            const sheet = findChild(s.view, "groupSheet")
            tryVerify(() => sheet.opened, 5000)
            compare(sheet.title, "Rename \u201cStudio\u201d")
            const name = findChild(sheet, "groupName")
            compare(name.text, "Studio")
            tryVerify(() => name.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => s.model.groupSheet === "", 5000)

            s.model.runGroupMenu("group-studio", "delete", "")
            const confirm = findChild(s.view, "deleteGroupSheet")
            tryVerify(() => confirm.opened, 5000)
            compare(confirm.title, "Delete \u201cStudio\u201d?")
            compare(confirm.message, "The 2 Macs in it become ungrouped. No Mac is removed.")
            mouseClick(findChild(confirm, "confirmButton"))
            tryVerify(() => s.model.groupToDelete === "", 5000)
            tryVerify(() => findChild(s.list, "sectionHeader-group-studio") === null)
        }
    }
}
