import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The console window over small demo consoles: the route table, the start-up
// error page, the welcome/console switch, sheets closed with Escape, the
// sidebar's rows and the context menus.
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

    Component {
        id: sizedRootComponent
        RootView {
            welcome: WelcomeModel {}
        }
    }

    Component {
        id: windowComponent
        ConsoleWindow {
            welcome: WelcomeModel {}
        }
    }

    TestCase {
        name: "Root"
        when: windowShown

        function show(model) {
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            verify(view)
            return view
        }
        function keysOf(model) {
            const keys = []
            for (let row = 0; row < model.count; ++row) keys.push(model.get(row).kind + ":" + model.get(row).title)
            return keys
        }
        function titlesOf(entries) {
            return entries.map(entry => entry.separator ? "-" : entry.title)
        }
        function groupID(model, name) {
            for (let row = 0; row < model.sidebar.count; ++row) {
                const entry = model.sidebar.get(row)
                if (entry.kind === "group" && entry.title === name) return entry.groupID
            }
            return ""
        }

        // Tab goes round a page's controls and the window's; at every stop
        // one focus ring shows, around what holds the focus, in view.
        function test_tabShowsWhereTheFocusIs_data() {
            return [
                { tag: "Macs", go: model => model.go("macs") },
                { tag: "a Mac's management", go: model => { model.detailTab = "Management"; model.openMac(demo.macID(model, 1)) } },
                { tag: "Settings", go: model => model.go("settings") },
                { tag: "Account", go: model => model.go("account") },
                { tag: "Logs", go: model => model.go("logs") },
            ]
        }
        function test_tabShowsWhereTheFocusIs(data) {
            const model = demo.make(4, true, false, true)
            demo.showReadings(model)
            const view = show(model)
            data.go(model)
            waitForRendering(view)
            const rings = []
            const walk = item => {
                if (item.objectName === "focusRing" && item.visible) rings.push(item)
                for (let i = 0; i < item.children.length; ++i) walk(item.children[i])
            }
            let first = null
            let stops = 0
            for (; stops < 200; ++stops) {
                keyClick(Qt.Key_Tab)
                const item = view.Window.activeFocusItem
                verify(item, "the focus stays in the window")
                if (item === first) break
                if (!first) first = item
                rings.length = 0
                walk(view)
                compare(rings.length, 1, "one ring at " + item)
                // Around the control, or around its box as a checkbox's.
                const ring = rings[0].mapToItem(item, 0, 0)
                verify(ring.x < item.width && ring.x + rings[0].width > 0 && ring.y < item.height && ring.y + rings[0].height > 0,
                       "the ring on " + item)
                const at = item.mapToItem(view, 0, item.height / 2).y
                verify(at >= 0 && at <= view.height, item + " in view at " + at)
            }
            verify(stops > 10 && stops < 200, "round in " + stops + " stops")
        }

        function test_routeTable() {
            const model = demo.make(3, false)
            const view = show(model)
            const page = findChild(view, "page")
            compare(model.page, "overview")
            compare(page.item.objectName, "overviewPage")
            const routes = [["macs", "Macs"], ["alerts", "Alerts"], ["activity", "Activity"], ["logs", "Logs"],
                            ["account", "Account"], ["settings", "Settings"]]
            for (const [route, title] of routes) {
                model.go(route)
                compare(model.page, route)
                compare(findChild(page.item, "pageHeader").title, title)
            }
            model.go("overview")
            compare(page.item.objectName, "overviewPage")
            model.openMac(demo.macID(model, 1))
            compare(model.page, "mac")
            compare(page.item.objectName, "macDetailPage")
            compare(findChild(page.item, "macName").text, "Render Node")
            compare(model.pageMacID, demo.macID(model, 1))
            model.openMac("AAAAAAAA")
            compare(model.route, "mac")
            compare(model.page, "macs", "a Mac that is not paired shows the list")
        }

        function test_startupError() {
            const model = demo.make(2, false)
            const view = show(model)
            model.go("macs")
            demo.failStart(model)
            tryCompare(model, "page", "startupError", 10000)
            const page = findChild(view, "startupError")
            verify(page.visible)
            compare(page.title, "Vintrel Remote could not start")
            compare(page.message, "Could not load this console's key from the desktop's keyring.")
            verify(!findChild(view, "page").visible)
            verify(findChild(view, "statusBar").visible)
            compare(findChild(view, "statusBar").height, 28)
            verify(findChild(view, "sidebar").visible)
            model.go("settings")
            compare(model.page, "startupError", "no page can be reached")
        }

        function test_welcomeAndConsoleFade() {
            const model = demo.make(0, false)
            const view = show(model)
            verify(model.signedOut, "no paired Mac and no account: the welcome screen")
            const welcome = findChild(view, "welcomeView")
            const console = findChild(view, "consoleWindow")
            compare(welcome.opacity, 1)
            verify(!console.visible)
            model.signedOut = false
            tryCompare(console, "opacity", 1)
            tryCompare(welcome, "visible", false)
            model.signedOut = true
            tryCompare(welcome, "opacity", 1)
            tryCompare(console, "visible", false)
            model.showingReportIssue = true
            tryVerify(() => findChild(view, "reportIssueSheet").opened, 5000, "the report sheet opens over the welcome screen")
            keyClick(Qt.Key_Escape)
            tryCompare(model, "showingReportIssue", false)
        }

        function test_sheetsCloseWithEscape_data() {
            return [
                { tag: "addMac", open: m => m.showingAddMac = true, sheet: "addMacSheet", closed: m => !m.showingAddMac },
                { tag: "ssh", open: m => m.runMacMenu(demo.macID(m, 0), "ssh", ""), sheet: "sshSheet", closed: m => m.sshMac === "" },
                { tag: "tunnels", open: m => m.runMacMenu(demo.macID(m, 0), "tunnels", ""), sheet: "tunnelsSheet", closed: m => m.tunnelsMac === "" },
                { tag: "newGroup", open: m => m.runMacMenu(demo.macID(m, 0), "newGroup", ""), sheet: "groupSheet", closed: m => m.groupSheet === "" },
                { tag: "deleteGroup", open: m => m.runGroupMenu(groupID(m, "Studio"), "delete", ""), sheet: "deleteGroupSheet", closed: m => m.groupToDelete === "" },
            ]
        }
        function test_sheetsCloseWithEscape(data) {
            const model = demo.make(4, true)
            const view = show(model)
            data.open(model)
            const sheet = findChild(view, data.sheet)
            tryVerify(() => sheet.opened, 5000)
            verify(sheet.title !== "")
            verify(!data.closed(model))
            keyClick(Qt.Key_Escape)
            tryVerify(() => data.closed(model), 5000)
            tryVerify(() => !sheet.visible, 5000)
        }

        function test_sidebarOrderGroupingFolding() {
            const model = demo.make(5, true, true)
            show(model)
            compare(keysOf(model.sidebar), [
                "screen:Overview", "screen:Macs", "mac:Design MacBook", "mac:Kitchen iMac",
                "group:Studio", "mac:Studio Mac Pro", "mac:Render Node", "group:Lab", "mac:Lab Mini",
                "screen:Alerts", "screen:Activity", "screen:Logs", "section:NEARBY",
                "nearby:Garage Mac mini", "nearby:Guest MacBook"])
            compare(model.sidebar.get(1).badge, 5)
            compare(model.sidebar.get(4).badge, 2)
            compare(model.sidebar.get(9).badge, 0, "no alerts, no badge")
            compare(model.sidebar.get(5).indent, 20)
            model.toggleFolded(groupID(model, "Studio"))
            compare(keysOf(model.sidebar).slice(2, 7), ["mac:Design MacBook", "mac:Kitchen iMac", "group:Studio", "group:Lab", "mac:Lab Mini"])
            verify(model.sidebar.get(4).folded)
            model.toggleFolded(groupID(model, "Studio"))
            compare(model.sidebar.get(5).title, "Studio Mac Pro")
            model.sidebarCollapsed = true
            compare(keysOf(model.sidebar).slice(2, 7), ["mac:Studio Mac Pro", "mac:Render Node", "mac:Design MacBook", "mac:Lab Mini", "mac:Kitchen iMac"])
            compare(model.sidebarToggleTip, "Expand sidebar (Ctrl+Alt+S)")
            model.openMac(demo.macID(model, 3))
            verify(model.sidebar.get(5).selected)
            verify(!model.sidebar.get(1).selected)
            model.go("settings")
            verify(model.commands.get(4).selected)
            compare(model.commands.get(0).title, "Search")
        }

        function test_sidebarCommandsKeepTheRoute() {
            const model = demo.make(2, false)
            const view = show(model)
            tryVerify(() => findChild(view, "row:screen:macs") !== null, 5000)
            mouseClick(findChild(view, "row:screen:macs"))
            compare(model.route, "macs")
            for (const command of ["search", "addMac", "reportIssue"]) model.runCommand(command)
            compare(model.route, "macs")
            verify(model.showingPalette && model.showingAddMac && model.showingReportIssue)
        }

        function test_macContextMenu() {
            const model = demo.make(4, true)
            show(model)
            const id = demo.macID(model, 0)
            let menu = model.macMenu(id)
            compare(titlesOf(menu), ["Open", "History", "Vesks", "Open SSH…", "Tunnels…", "-", "Reconnect", "Disconnect",
                                     "-", "Move to Group", "-", "Forget This Mac…"])
            compare(titlesOf(menu[9].submenu), ["Studio", "Lab", "-", "New Group…", "Remove from Group"])
            verify(menu[9].submenu[0].checked)
            demo.disconnectMac(model, 0)
            menu = model.macMenu(id)
            compare(titlesOf(menu).slice(5, 8), ["-", "Connect", "-"])
            model.runMacMenu(id, "vesks", "")
            compare(model.page, "mac")
            compare(demo.detailTab(model), "Vesks")
            model.runMacMenu(id, "forget", "")
            compare(demo.detailTab(model), "Management")
            compare(model.sidebar.count > 0, true)
            model.runMacMenu(id, "moveToGroup", groupID(model, "Lab"))
            verify(model.macMenu(id)[8].submenu[1].checked, "paused now: Connect alone, then the groups")
        }

        function test_groupContextMenu() {
            const model = demo.make(4, true)
            show(model)
            const lab = groupID(model, "Lab")
            const menu = model.groupMenu(lab)
            compare(titlesOf(menu), ["Show Macs in \u201cLab\u201d", "Add Mac", "-", "Rename…", "-", "Delete Group…"])
            compare(titlesOf(menu[1].submenu), ["Studio Mac Pro — from Studio", "Render Node — from Studio", "Design MacBook",
                                                "-", "Pair a New Mac…"])
            model.runGroupMenu(lab, "show", "")
            compare(demo.macsFilter(model), "group:\"Lab\"")
            compare(model.route, "macs")
            model.runGroupMenu(lab, "pairNew", "")
            verify(model.showingAddMac)
        }

        function test_menuShortcutsByKey_data() {
            const ctrl = Qt.ControlModifier
            return [
                { tag: "Ctrl+1", key: Qt.Key_1, modifiers: ctrl, done: m => m.route === "overview" },
                { tag: "Ctrl+2", key: Qt.Key_2, modifiers: ctrl, done: m => m.route === "macs" },
                { tag: "Ctrl+3", key: Qt.Key_3, modifiers: ctrl, done: m => m.route === "alerts" },
                { tag: "Ctrl+4", key: Qt.Key_4, modifiers: ctrl, done: m => m.route === "activity" },
                { tag: "Ctrl+5", key: Qt.Key_5, modifiers: ctrl, done: m => m.route === "logs" },
                { tag: "Ctrl+,", key: Qt.Key_Comma, modifiers: ctrl, done: m => m.route === "settings" },
                { tag: "Ctrl+Alt+S", key: Qt.Key_S, modifiers: ctrl | Qt.AltModifier, done: m => m.sidebarCollapsed },
                { tag: "Ctrl+K", key: Qt.Key_K, modifiers: ctrl, done: m => m.showingPalette },
                { tag: "Ctrl+Shift+N", key: Qt.Key_N, modifiers: ctrl | Qt.ShiftModifier, done: m => m.showingAddMac },
            ]
        }
        function test_menuShortcutsByKey(data) {
            const model = demo.make(2, false)
            show(model)
            model.go("account")
            model.signedOut = true
            keyClick(data.key, data.modifiers)
            verify(!data.done(model), "signed out, the key does nothing")
            model.signedOut = false
            gc()
            keyClick(data.key, data.modifiers)
            tryVerify(() => data.done(model), 2000, "the key works after a garbage collection")
        }

        function test_quitByKeyAlsoWhenSignedOut() {
            const model = demo.make(0, false)
            show(model)
            verify(model.signedOut)
            const quits = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"quitRequested\" }", stage)
            quits.target = model
            keyClick(Qt.Key_Q, Qt.ControlModifier)
            compare(quits.count, 1)
        }

        function test_menusBuiltOnceAndUpdatedInPlace() {
            const model = demo.make(2, false)
            const window = createTemporaryObject(windowComponent, stage, { root: model })
            const bar = window.menuBar
            tryCompare(bar, "count", 5)
            const titles = []
            for (let index = 0; index < bar.count; ++index) titles.push(bar.menuAt(index).title)
            compare(titles, ["Vintrel Remote", "File", "View", "Go", "Help"])
            const view = bar.menuAt(2)
            const hide = view.itemAt(0)
            compare(hide.text, "Hide Sidebar")
            compare(hide.shortcutText, "Ctrl+Alt+S")
            compare(hide.action, null, "the window binds the key; the item only shows it")
            const appearance = view.menuAt(1)
            compare(appearance.title, "Appearance")
            compare(appearance.count, 3)
            compare(view.menuAt(2).title, "Color Theme")
            compare(view.count, 4, "the sidebar item, two submenus, a divider")
            const search = bar.menuAt(3).itemAt(0)
            compare(search.text, "Search…")
            compare(search.shortcutText, "Ctrl+K")
            for (let index = 0; index < bar.menuAt(0).count; ++index) {
                verify(bar.menuAt(0).itemAt(index).text !== "Check for Updates…", "no update feed, no item")
            }

            const appearanceBefore = Theme.appearance
            for (let round = 0; round < 3; ++round) {
                model.sidebarCollapsed = !model.sidebarCollapsed
                model.runMenu(round % 2 ? "appearance:light" : "appearance:dark")
                gc()
            }
            compare(view.itemAt(0), hide, "the same item, its text changed in place")
            compare(hide.text, "Show Sidebar")
            compare(view.menuAt(1), appearance, "the submenu outlives rebuilds and collections")
            compare(appearance.count, 3)
            compare(view.count, 4)
            verify(appearance.itemAt(2).marked, "Dark is checked")
            verify(!appearance.itemAt(1).marked)

            model.signedOut = true
            verify(!search.enabled)
            verify(bar.menuAt(4).itemAt(0).enabled, "Report an Issue… stays usable")
            verify(appearance.itemAt(0).enabled, "the pickers stay usable")
            model.runMenu("appearance:" + appearanceBefore)
            window.close()
        }

        function test_menusThemedAndWideEnough_data() {
            return [{ tag: "light", appearance: "light" }, { tag: "dark", appearance: "dark" }]
        }
        function test_menusThemedAndWideEnough(data) {
            const before = Theme.appearance
            Theme.appearance = data.appearance
            const model = demo.make(2, false)
            const window = createTemporaryObject(windowComponent, stage, { root: model })
            const bar = window.menuBar
            tryCompare(bar, "count", 5)
            compare(String(bar.background.color), String(Theme.sidebar))
            compare(String(bar.itemAt(2).contentItem.color), String(Theme.label), "titles readable on the bar")
            for (let index = 0; index < bar.count; ++index) {
                const menu = bar.menuAt(index)
                compare(String(menu.background.children[1].color), String(Theme.surface))
                for (let row = 0; row < menu.count; ++row) {
                    const item = menu.itemAt(row)
                    verify(menu.implicitWidth >= item.implicitWidth + menu.leftPadding + menu.rightPadding,
                           menu.title + ": " + item.text + " fits")
                }
            }
            const hide = bar.menuAt(2).itemAt(0)
            verify(hide.implicitWidth > hide.contentItem.children[1].implicitWidth + hide.contentItem.children[2].implicitWidth,
                   "title and shortcut side by side")
            window.close()
            Theme.appearance = before
        }

        function test_contextMenusFromModelsSurviveCollections() {
            const model = demo.make(4, true)
            const view = show(model)
            const menu = findChild(view, "contextMenu")
            tryVerify(() => findChild(view, "row:mac:" + demo.macID(model, 0)) !== null, 5000)
            const macRow = findChild(view, "row:mac:" + demo.macID(model, 0))
            tryVerify(() => macRow.width > 0, 5000)
            mouseClick(macRow, 30, 10, Qt.RightButton)
            tryVerify(() => menu.opened, 5000)
            compare(menu.count, 12)
            const move = menu.menuAt(9)
            compare(move.title, "Move to Group")
            gc()
            wait(0)
            gc()
            compare(menu.menuAt(9), move, "the submenu belongs to its menu")
            compare(move.count, 5)
            compare(move.itemAt(0).text, "Studio")
            verify(move.itemAt(0).marked)
            menu.itemAt(7).triggered()  // Disconnect
            tryVerify(() => !menu.visible, 5000)

            mouseClick(macRow, 30, 10, Qt.RightButton)
            tryVerify(() => menu.opened, 5000)
            compare(menu.itemAt(6).text, "Connect", "paused now")
            compare(menu.count, 11)
            menu.close()

            const groupRow = findChild(view, "row:group:" + groupID(model, "Lab"))
            mouseClick(groupRow, 60, 10, Qt.RightButton)
            tryVerify(() => menu.opened, 5000)
            const add = menu.menuAt(1)
            compare(add.title, "Add Mac")
            gc()
            compare(menu.menuAt(1), add)
            compare(add.itemAt(add.count - 1).text, "Pair a New Mac…")
            add.itemAt(add.count - 1).triggered()
            verify(model.showingAddMac)
        }

        function test_oneSelectionMarkTravelsAndFollowsScrolling() {
            const model = demo.make(5, true, true)
            const view = createTemporaryObject(sizedRootComponent, stage, { root: model, width: 1040, height: 620 })
            const mark = findChild(view, "selectionMark")
            const list = findChild(view, "sidebarList")
            const top = (item, name) => {
                verify(item !== null, name)
                return item.mapToItem(view, 0, 0).y
            }
            const rowOf = key => {
                let found = null
                tryVerify(() => (found = findChild(view, "row:" + key)) !== null, 5000, key)
                return found
            }
            const overview = rowOf("screen:overview")
            tryVerify(() => mark.visible, 5000)
            compare(top(mark, "mark"), top(overview, "overview"))

            model.go("macs")
            const macs = rowOf("screen:macs")
            tryVerify(() => mark.visible && mark.travel === 0, 5000)
            compare(top(mark, "mark"), top(macs, "macs"))

            model.go("alerts")
            const alerts = rowOf("screen:alerts")
            verify(Math.abs(top(mark) - top(macs)) < Math.abs(top(mark) - top(alerts)), "it starts from the old row")
            tryCompare(mark, "travel", 0, 5000)
            compare(top(mark, "mark"), top(alerts, "alerts"))

            list.contentY = 40
            compare(top(mark), top(alerts), "it follows the list at once")
            verify(list.contentY > 0)

            model.go("settings")
            const settings = rowOf("command:settings")
            tryCompare(mark, "travel", 0, 5000)
            compare(top(mark), top(settings), "the mark reaches the commands below the list")

            let bars = 0
            const count = item => {
                if (item.objectName === "selectionBar") ++bars
                for (let index = 0; index < item.children.length; ++index) count(item.children[index])
            }
            count(view)
            compare(bars, 1, "one mark in the whole sidebar")
        }

        // The keys the menus advertise, pressed into the console window at
        // its smallest size: each page and sheet comes up, and Escape closes
        // the sheets again.
        function test_menuKeysAtTheSmallestWindow() {
            const model = demo.make(5, true, true)
            const window = createTemporaryObject(windowComponent, stage, { root: model })
            window.width = window.minimumWidth
            window.height = window.minimumHeight
            window.show()
            takeKeys(window)
            compare(window.width, 1040)
            compare(window.height, 680)
            const pages = [[Qt.Key_2, "macs", "macsPage"], [Qt.Key_3, "alerts", "alertsPage"],
                           [Qt.Key_4, "activity", "activityPage"], [Qt.Key_5, "logs", "logsPage"],
                           [Qt.Key_Comma, "settings", "settingsPage"], [Qt.Key_1, "overview", "overviewPage"]]
            for (const [key, route, page] of pages) {
                keyClick(key, Qt.ControlModifier)
                tryCompare(model, "route", route)
                tryVerify(() => findChild(window.contentItem, page) !== null, 5000, page)
                const shown = findChild(window.contentItem, page)
                verify(shown.width > 0 && shown.width <= window.width, page + " fits the window")
            }
            keyClick(Qt.Key_K, Qt.ControlModifier)
            tryVerify(() => model.showingPalette, 2000, "Ctrl+K opens the palette")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !model.showingPalette, 2000, "Escape closes it")
            keyClick(Qt.Key_N, Qt.ControlModifier | Qt.ShiftModifier)
            tryVerify(() => model.showingAddMac, 2000, "Ctrl+Shift+N opens Add a Mac")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !model.showingAddMac, 2000, "Escape closes it")
            keyClick(Qt.Key_S, Qt.ControlModifier | Qt.AltModifier)
            tryVerify(() => model.sidebarCollapsed, 2000, "Ctrl+Alt+S folds the sidebar")
            keyClick(Qt.Key_S, Qt.ControlModifier | Qt.AltModifier)
            tryVerify(() => !model.sidebarCollapsed, 2000, "and unfolds it")
            window.close()
            // Keys go to the active window: give the test's own back.
            takeKeys(stage.Window.window)
        }

        // From one Mac's page to another's by the palette's keys, in the
        // smallest window, each time onto its panels tab: the page shows the
        // Mac asked for, and readings of the one left behind do not bring it back.
        function test_macToMacByThePaletteAtTheSmallestWindow() {
            const model = demo.make(5, true, true)
            const window = createTemporaryObject(windowComponent, stage, { root: model, width: 1040, height: 680 })
            window.show()
            takeKeys(window)
            const content = window.contentItem
            const open = (name, index) => {
                keyClick(Qt.Key_K, Qt.ControlModifier)
                tryVerify(() => model.showingPalette, 2000, "Ctrl+K opens the palette")
                for (const letter of name) keyClick(letter)
                keyClick(Qt.Key_Return)
                tryVerify(() => !model.showingPalette, 2000, "Return runs the entry")
                tryCompare(model, "pageMacID", demo.macID(model, index))
                tryVerify(() => findChild(content, "macName") !== null
                          && findChild(content, "macName").text === name, 5000, name + " in the header")
            }
            open("Studio Mac Pro", 0)
            mouseClick(findChild(content, "tabVesks"))
            tryVerify(() => findChild(content, "chipRow") !== null, 5000, "the panels tab")
            open("Render Node", 1)
            mouseClick(findChild(content, "tabVesks"))
            tryVerify(() => findChild(content, "chipRow") !== null, 5000, "the second Mac's panels tab")
            demo.nextReading(model, 0)
            demo.nextReading(model, 1)
            wait(50)
            compare(findChild(content, "macName").text, "Render Node")
            compare(model.pageMacID, demo.macID(model, 1))
            const header = findChild(content, "detailHeader")
            verify(header.width <= window.width, "the header fits the window")
            window.close()
            takeKeys(stage.Window.window)
        }

        // The parts a row makes only for its own kind, used by hand in the
        // smallest window: a group's chevron folds it, a nearby Mac's "Add"
        // opens the sheet, the section shows its title.
        function test_sidebarRowPartsByClickAtMinimumWindowSize() {
            const model = demo.make(5, true, true)
            const window = createTemporaryObject(windowComponent, stage, { root: model, width: 1040, height: 680 })
            window.show()
            takeKeys(window)
            const content = window.contentItem
            const list = findChild(content, "sidebarList")
            const studio = "row:group:" + groupID(model, "Studio")
            tryVerify(() => findChild(list, studio) !== null, 5000)
            verify(findChild(list, "row:mac:" + demo.macID(model, 0)) !== null, "Studio's Macs show")

            const fold = findChild(findChild(list, studio).parent, "fold")
            verify(fold)
            mouseClick(fold)
            tryVerify(() => model.sidebar.get(4).folded, 2000, "the chevron folds the group")
            tryVerify(() => findChild(list, "row:mac:" + demo.macID(model, 0)) === null, 2000, "its Macs are gone")
            mouseClick(findChild(findChild(list, studio).parent, "fold"))
            tryVerify(() => findChild(list, "row:mac:" + demo.macID(model, 0)) !== null, 2000, "and back")

            let add = null
            tryVerify(() => {
                list.positionViewAtEnd()
                const row = findChild(list, "row:nearby:Garage Mac mini")
                add = row ? findChild(row, "addNearby") : null
                return add !== null && add.visible && list.atYEnd
            }, 3000)
            const section = findChild(list, "row:section:nearby").parent
            verify(findChildText(section, "NEARBY"), "the section's title")
            mouseClick(add)
            tryVerify(() => model.showingAddMac, 2000, "Add asks for the sheet")
            tryVerify(() => findChild(window, "addMacSheet") && findChild(window, "addMacSheet").opened, 5000, "Add opens the sheet")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !model.showingAddMac, 5000)
            window.close()
            takeKeys(stage.Window.window)
        }
        // Keys go to the window with the keyboard focus. A real display moves
        // it some time after the request, and a window that merely belongs to
        // the active one already counts as active, so the test waits for the
        // focus itself.
        function takeKeys(target) {
            target.requestActivate()
            tryVerify(() => target.activeFocusItem !== null, 5000, "the window has the keyboard")
        }
        function findChildText(item, text) {
            if (item.text === text && item.visible) return true
            for (let i = 0; i < item.children.length; ++i) {
                if (findChildText(item.children[i], text)) return true
            }
            return false
        }

        function test_sidebarAtMinimumWindowSize() {
            const model = demo.make(5, true, true)
            const window = createTemporaryObject(windowComponent, stage, { root: model, width: 1040, height: 680 })
            window.show()
            const content = window.contentItem
            const list = findChild(content, "sidebarList")
            tryVerify(() => findChild(list, "row:screen:alerts") !== null, 5000)
            const alerts = findChild(list, "row:screen:alerts")
            verify(alerts.mapToItem(list, 0, alerts.height).y <= list.height, "Alerts is whole")
            const topFade = findChild(content, "topFade")
            const bottomFade = findChild(content, "bottomFade")
            tryVerify(() => bottomFade.visible, 2000, "more rows below: the bottom edge fades")
            verify(!topFade.visible)
            // The list learns its rows' heights as it makes them: settle at the end.
            tryVerify(() => {
                list.positionViewAtEnd()
                return list.atYEnd && !bottomFade.visible && topFade.visible
            }, 3000)

            const brand = findChild(content, "brand")
            const toggle = findChild(content, "sidebarToggle")
            compare(brand.mapToItem(findChild(content, "sidebar"), 0, 0).y, 14, "no room kept for window buttons")
            compare(toggle.mapToItem(brand, 0, 0).y + toggle.height / 2, 14, "the toggle stays level with the brand's icon")
            // The app's own icon, 36 points over its 28-point slot.
            const icon = findChild(brand, "brandIcon")
            tryCompare(icon, "status", Image.Ready)
            compare(icon.width, 36)
            compare(icon.mapToItem(brand, 0, 0).y, -4)
            window.close()
        }
    }
}
