import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView
import VintrelRemote.OverviewView

// The overview page in the console window over demo consoles: the nearby
// strip's states, getting started, and a card's click; and a card's footer
// in the widths a card can have.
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
        id: footerComponent
        MacCardFooter {}
    }

    // Everything that moves by itself, in a window of its own.
    Component {
        id: motionWindow
        Window {
            property alias rings: rings
            property alias backdrop: backdrop
            property alias dot: dot
            property alias spinner: spinner
            width: 400
            height: 360
            OverviewBackdrop {
                id: backdrop
                anchors.fill: parent
                health: "healthy"
                reduceMotion: Theme.reduceMotion
                windowActive: true
            }
            HealthRings { id: rings; width: 200; height: 80; color: "green"; reduceMotion: Theme.reduceMotion; windowActive: true }
            LiveDot { id: dot }
            Spinner { id: spinner; x: 40 }
        }
    }

    TestCase {
        name: "Overview"
        when: windowShown

        function show(model) {
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            verify(view)
            const page = findChild(view, "overviewPage")
            verify(page, "the overview is the first page")
            // The rows come once the page knows its width.
            tryVerify(() => findChild(page, "overviewList").count > 0, 5000)
            return page
        }
        // Rows are made as they scroll into view: look for one by name.
        function seek(page, name) {
            const list = findChild(page, "overviewList")
            for (let row = 0; row < list.count; ++row) {
                list.positionViewAtIndex(row, ListView.Contain)
                wait(0)
                const found = findChild(list, name)
                if (found) return found
            }
            return null
        }
        function visibleNamed(page, name) {
            const found = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === name && child.visible) found.push(child)
                    walk(child)
                }
            }
            walk(findChild(page, "overviewList").contentItem)
            return found
        }

        function test_motionStopsWhileNobodyCanSeeIt() {
            Theme.reduceMotion = false
            const window = createTemporaryObject(motionWindow, stage)
            const moving = () => [window.rings.stepping, window.backdrop.stepping,
                                  findChild(window.dot, "pulse").ticking, findChild(window.spinner, "turn").ticking]
            const all = () => moving().every(each => each)
            const none = () => moving().every(each => !each)
            verify(none(), "not shown yet")
            window.show()
            tryVerify(all, 5000)
            window.showMinimized()
            tryVerify(none, 5000, "minimised")
            window.showNormal()
            tryVerify(all, 5000)
            window.hide()
            tryVerify(none, 5000, "hidden")
            window.show()
            tryVerify(all, 5000)
            window.dot.visible = false
            window.rings.visible = false
            verify(!findChild(window.dot, "pulse").ticking && !window.rings.stepping, "items nobody sees")
            window.dot.visible = true
            window.rings.visible = true
            Theme.reduceMotion = true
            tryVerify(none, 5000, "motion reduced")
            Theme.reduceMotion = false
            window.backdrop.windowActive = false
            window.rings.windowActive = false
            verify(!window.backdrop.stepping && !window.rings.stepping, "the window inactive")
            verify(findChild(window.dot, "pulse").ticking, "the live dot pulses in an inactive window")
            window.close()
            // The tests after this one type into the test's own window.
            stage.Window.window.requestActivate()
            tryVerify(() => stage.Window.window.active, 5000)
        }

        function test_nearbyStrip_data() {
            return [
                { tag: "none nearby", nearby: false, cells: 0 },
                { tag: "two nearby", nearby: true, cells: 2 },
            ]
        }
        function test_nearbyStrip(data) {
            const model = demo.make(3, false, data.nearby)
            const page = show(model)
            const title = seek(page, "nearbyTitle")
            compare(title !== null, data.cells > 0, "the heading only with Macs nearby")
            compare(visibleNamed(page, "nearbyCell").length, data.cells)
            if (data.cells === 0) return
            compare(title.text, "NEARBY, NOT IN YOUR ACCOUNT")
            const names = visibleNamed(page, "nearbyName").map(text => text.text)
            compare(names, ["Garage Mac mini", "Guest MacBook"])
            const add = visibleNamed(page, "nearbyAdd")[0]
            compare(add.text, "Add")
            mouseClick(add)
            verify(model.showingAddMac, "Add opens the add-a-Mac sheet")
        }

        function test_nearbyLongNameKeepsTheButton() {
            const model = demo.make(1, false, true)
            const page = show(model)
            verify(seek(page, "nearbyTitle"))
            const cell = visibleNamed(page, "nearbyCell")[0]
            const name = visibleNamed(page, "nearbyName")[0]
            const add = visibleNamed(page, "nearbyAdd")[0]
            verify(name.width < cell.width)
            verify(add.mapToItem(cell, 0, 0).x + add.width <= cell.width, "the button keeps its place")
            compare(name.lineCount, 1)
        }

        function test_gettingStarted() {
            const model = demo.make(0, false, false, true)
            const page = show(model)
            const start = seek(page, "gettingStarted")
            verify(start)
            const titles = visibleNamed(page, "stepTitle").map(text => text.text)
            compare(titles, ["Turn it on", "Add to my account", "Approve and vesk"])
            const steps = visibleNamed(page, "gettingStartedStep")
            compare(steps.length, 3)
            verify(steps[2].x + steps[2].width - steps[0].x <= 820, "the steps stay in one row of at most 820 points")
            compare(steps[0].y, steps[2].y)
            verify(visibleNamed(page, "summaryTiles").length === 0, "no tiles before the first Mac")
            mouseClick(findChild(start, "addMacButton"))
            verify(model.showingAddMac, "Add a Mac… opens the add-a-Mac sheet")
        }

        // Tab reaches every clickable part of the overview, as it reaches the
        // buttons; each stop shows the focus ring, and Space or Return works
        // the part as a click does.
        function test_keyboardReachesTheClickableParts() {
            const model = demo.make(5, true)
            demo.showReadings(model)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            const ringShown = item => {
                if (item.objectName === "focusRing" && item.visible) return true
                for (let i = 0; i < item.children.length; ++i)
                    if (ringShown(item.children[i])) return true
                return false
            }
            const reach = (isPart, what) => {
                for (let i = 0; i < 80; ++i) {
                    keyClick(Qt.Key_Tab)
                    const item = view.Window.activeFocusItem
                    verify(item && ringShown(item), "the ring on " + item)
                    const at = item.mapToItem(view, 0, item.height / 2).y
                    verify(at >= 0 && at <= view.height, item + " in view at " + at)
                    if (isPart(item)) return item
                }
                fail(what + " never takes the focus")
            }
            const part = name => item => item.objectName === "tabStop" && item.parent.objectName === name
            const steps = [
                { part: part("healthPill"), key: Qt.Key_Space, route: "alerts" },
                { part: item => item.objectName === "tabStop" && item.parent.objectName === "summaryTile", key: Qt.Key_Return, route: "alerts" },
                { part: part("viewAsList"), key: Qt.Key_Return, route: "macs" },
                { part: part("groupName"), key: Qt.Key_Space, route: "macs", filter: "group:\"Studio\"" },
                { part: part("macCard"), key: Qt.Key_Enter, route: "mac" },
            ]
            for (const step of steps) {
                model.go("overview")
                tryVerify(() => findChild(view, "overviewPage") !== null)
                model.console.macsFilter = ""
                reach(step.part, step.route)
                keyClick(step.key)
                compare(model.page, step.route)
                if (step.filter) compare(demo.macsFilter(model), step.filter)
            }
        }

        // Forty Macs: the list makes their cards as they come near, and Tab
        // and Backtab still take each card once, in the order they stand.
        function test_tabGoesThroughEveryCardInOrder() {
            const model = demo.make(40, true)
            demo.showReadings(model)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            const list = findChild(view, "overviewList")
            const focused = () => view.Window.activeFocusItem
            const cardOf = item => item && item.objectName === "tabStop" && item.parent.objectName === "macCard" ? item.parent : null
            const inList = item => {
                for (let at = item; at; at = at.parent) if (at === list) return true
                return false
            }
            // The cards met while the focus goes through the list one way.
            const walk = key => {
                const met = []
                for (let i = 0; i < 200 && inList(focused()); ++i) {
                    const card = cardOf(focused())
                    if (card) {
                        met.push(card.macID)
                        const at = card.mapToItem(list, 0, 0).y
                        verify(at >= 0 && at + card.height <= list.height, "in view")
                    }
                    keyClick(key)
                }
                return met
            }
            for (let i = 0; i < 80 && !inList(focused()); ++i) keyClick(Qt.Key_Tab)
            const forward = walk(Qt.Key_Tab)
            compare(forward.length, 40)
            compare(new Set(forward).size, 40, "each card once")
            compare(focused().objectName, "alertsButton", "then on to the status bar")
            keyClick(Qt.Key_Backtab)
            compare(walk(Qt.Key_Backtab), forward.slice().reverse())
        }

        function test_cardOpensTheDashboard() {
            const model = demo.make(3, false)
            demo.showReadings(model)
            // The last Mac page showed another tab.
            model.runMacMenu(demo.macID(model, 1), "vesks", "")
            compare(demo.detailTab(model), "Vesks")
            model.go("overview")
            const page = show(model)
            verify(seek(page, "macCard"))
            const cards = visibleNamed(page, "macCard")
            compare(cards.length, 3)
            // A click in the gap between two rows of the card still opens it.
            const sparkTop = findChild(cards[0], "metrics").mapToItem(cards[0], 0, 0).y + findChild(cards[0], "metrics").height
            mouseClick(cards[0], cards[0].width / 2, sparkTop + 7)
            compare(model.page, "mac")
            compare(model.pageMacID, demo.macID(model, 0))
            compare(demo.detailTab(model), "Dashboard")
        }

        // A long problem gives way to the rates beside it, never runs under them.
        function test_footerIssueKeepsClearOfTheRates_data() {
            return [
                { tag: "narrow card", width: 190, truncated: true },
                { tag: "wide card", width: 420, truncated: false },
            ]
        }
        function test_footerIssueKeepsClearOfTheRates(data) {
            const footer = createTemporaryObject(footerComponent, stage, {
                issue: true, text: "Macintosh HD is almost full", rates: true, rateIn: "12.4 MB/s", rateOut: "824 KB/s",
                width: data.width })
            verify(footer)
            const issue = findChild(footer, "cardIssue")
            const rateIn = findChild(footer, "rateIn")
            const rateOut = findChild(footer, "rateOut")
            tryVerify(() => rateIn.width > 0)
            verify(issue.x + issue.width <= rateIn.x, "the problem ends before the download rate")
            compare(issue.truncated, data.truncated)
            verify(rateOut.x + rateOut.width <= footer.width + 0.5, "the rates stay inside the card")
            compare(rateIn.truncated, false)
            compare(rateOut.truncated, false)
        }
    }
}
