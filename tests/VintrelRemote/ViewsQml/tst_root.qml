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
            compare(page.message, "Could not load this console's key from the Keychain.")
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
                { tag: "palette", open: m => m.showingPalette = true, sheet: "paletteSheet", closed: m => !m.showingPalette },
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

        function test_menusShowTheShortcutsInForce() {
            const model = demo.make(2, false)
            const window = createTemporaryObject(windowComponent, stage, { root: model })
            verify(window)
            const bar = window.menuBar
            compare(bar.count, 5)
            const go = bar.menuAt(3)
            compare(go.title, "Go")
            const search = go.itemAt(0)
            compare(search.text, "Search…")
            compare(search.action.shortcut, "Ctrl+K")
            verify(search.enabled)
            const view = bar.menuAt(2)
            compare(view.itemAt(0).text, "Hide Sidebar")
            compare(view.itemAt(0).action.shortcut, "Ctrl+Alt+S")
            for (let index = 0; index < bar.menuAt(0).count; ++index) {
                verify(bar.menuAt(0).itemAt(index).text !== "Check for Updates…", "no update feed, no item")
            }
            model.sidebarCollapsed = true
            tryCompare(bar.menuAt(2).itemAt(0), "text", "Show Sidebar")
            model.signedOut = true
            tryVerify(() => !bar.menuAt(3).itemAt(0).enabled)
            verify(bar.menuAt(4).itemAt(0).enabled, "Report an Issue… stays usable")
            window.close()
        }
    }
}
