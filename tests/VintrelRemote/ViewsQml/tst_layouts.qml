import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// Every page and sheet of the console window held together while a Mac's
// readings change shape (lists grow, shrink, empty and are replaced, names
// run long) and the window is resized between the changes: no visible text
// or control outside its card, its sheet or the window, and no row of a
// layout drawn over another.
Item {
    id: stage
    width: 400
    height: 300

    Component {
        id: windowComponent
        ConsoleWindow { welcome: WelcomeModel {} }
    }

    TestCase {
        name: "Layouts"
        when: windowShown

        // Figures that roll to new values would be caught halfway.
        property bool motionBefore
        function initTestCase() {
            motionBefore = Theme.reduceMotion
            Theme.reduceMotion = true
        }
        function cleanupTestCase() { Theme.reduceMotion = motionBefore }
        // A layout that gives up on itself says so before it draws rows over each other.
        function init() { failOnWarning(/Polish loop|recursive rearrange|[Bb]inding loop/) }

        // An item, a sheet or a view model by its object name, through the
        // items on screen: what views and loaders make is no QObject child.
        function find(within, name) {
            if (within.objectName === name) return within
            const parts = within.resources ?? []
            for (let index = 0; index < parts.length; ++index) {
                if (parts[index].objectName === name) return parts[index]
            }
            const children = within.children ?? []
            for (let index = 0; index < children.length; ++index) {
                const found = find(children[index], name)
                if (found) return found
            }
            return null
        }
        function route(name) { return model => model.go(name) }
        function tab(name) {
            return model => {
                model.openMac(demo.macID(model, 1))
                model.detailTab = name
            }
        }
        function panel(kind) {
            return model => {
                tab("Vesks")(model)
                model.vesk = kind
            }
        }
        function menu(action, index) { return model => model.runMacMenu(demo.macID(model, index), action, "") }
        // What a panel's own model is asked once the panel is up with its data.
        function ask(name, what) {
            return (model, window) => {
                tryVerify(() => find(window.contentItem, name) !== null, 5000, name)
                what(find(window.contentItem, name), model)
            }
        }
        function containers(model) { demo.showContainers(model, 1) }

        // Each page or sheet: how it is reached, what is asked of it once
        // its data is in, and what shows then.
        function test_pagesHoldTogether_data() {
            const panels = ["CPU", "GPU", "Memory", "Disk", "Network", "DNS", "Ports", "Processes", "Sleep", "Models", "Bluetooth"]
            return [
                { tag: "overview", open: route("overview"), shows: "overviewPage" },
                { tag: "macs", open: route("macs"), shows: "macsPage" },
                { tag: "alerts", open: route("alerts"), shows: "alertsPage" },
                { tag: "activity", open: route("activity"), shows: "activityPage" },
                { tag: "logs", open: route("logs"), shows: "logsPage" },
                { tag: "account", open: route("account"), shows: "accountPage" },
                { tag: "settings", open: route("settings"), shows: "settingsPage" },
                { tag: "dashboard", open: tab("Dashboard"), shows: "dashboardCards" },
                { tag: "history", open: tab("History"), shows: "historyTab" },
                { tag: "historyEditor", open: tab("History"), ask: ask("rangeCustom", custom => mouseClick(custom)),
                  shows: "customRangeEditor" },
                { tag: "device", open: tab("Device"), shows: "deviceTab" },
                { tag: "management", open: tab("Management"), shows: "managementTab" },
                ...panels.map(kind => ({ tag: kind, open: panel(kind), shows: "panelScroller" })),
                { tag: "Containers", open: panel("Containers"), ask: containers, shows: "machinesCard" },
                { tag: "Images", open: panel("Containers"), ask: ask("containersModel", (host, model) => {
                    containers(model)
                    host.pane = "Images"
                }), shows: "imagesCard" },
                { tag: "palette", open: model => model.showingPalette = true, shows: "commandPalette" },
                { tag: "addMac", open: model => model.showingAddMac = true, shows: "addMacSheet" },
                { tag: "reportIssue", open: model => model.showingReportIssue = true, shows: "reportIssueSheet" },
                { tag: "join", open: model => demo.showAccount(model, "joins"), shows: "joinSheet" },
                { tag: "newGroup", open: menu("newGroup", 0), shows: "groupSheet" },
                { tag: "ssh", open: menu("ssh", 1), shows: "sshSheet" },
                { tag: "tunnels", open: menu("tunnels", 1), shows: "tunnelsSheet" },
                { tag: "inspector", open: panel("Processes"), ask: ask("processesModel", (host, model) => {
                    demo.reshapePanels(model, 1, 3)
                    host.inspectRow(0)
                    demo.showPanels(model, 1, true)   // the Mac's answers about it
                }), shows: "processInspector" },
                { tag: "quit", open: panel("Processes"), ask: ask("processesModel", (host, model) => {
                    demo.reshapePanels(model, 1, 3)
                    host.quitRow(0, false)
                }), shows: "quitConfirmation" },
                { tag: "containerConfirmation", open: panel("Containers"), ask: ask("containersModel", (host, model) => {
                    containers(model)
                    host.choose("docker", "3f2a9c1b7d4e", "stop")
                }), shows: "containerConfirmation" },
                { tag: "runContainer", open: panel("Containers"), ask: (model, window) => {
                    ask("containersModel", host => host.pane = "Images")(model, window)
                    containers(model)
                    ask("imagesModel", images => {
                        tryVerify(() => images.card.rows.length > 0, 5000, "the images")
                        images.askRun(images.card.rows[0].id)
                        // More ports than the smallest window has room for.
                        for (let port = 0; port < 16; ++port) images.runSheet.addPort()
                    })(model, window)
                }, shows: "runSheet" },
            ]
        }

        function test_pagesHoldTogether(data) {
            const model = demo.make(8, true, true)
            demo.showReadings(model)
            demo.showAlerts(model, 6)
            // The log's actions move the console's clock on: the Mac's readings come after them.
            demo.showActivity(model)
            demo.showDetail(model, 1)
            demo.showPanels(model, 1, true)
            const window = createTemporaryObject(windowComponent, stage, { root: model, width: 1240, height: 800 })
            window.show()
            data.open(model, window)
            wait(50)
            // Fresh answers arrive while the page is up, as a Mac's do.
            demo.showPanels(model, 1, true)
            if (data.ask) data.ask(model, window)
            tryVerify(() => {
                const shown = find(window.contentItem, data.shows)
                return shown !== null && (shown.opened ?? shown.visible)
            }, 5000, data.shows)
            // The pointer rests in the window's corner: a chart's hover label,
            // drawn over the card's title band by design, comes and goes with
            // wherever the resized page puts it.
            mouseMove(window.contentItem, 2, window.height - 2)

            const resize = (width, height) => () => { window.width = width; window.height = height }
            // Readings in quick succession, the event loop turning once among
            // them before the window is drawn again, as a busy Mac's arrive.
            const reshape = step => () => {
                demo.reshapePanels(model, 1, step + 2)
                demo.reshapePanels(model, 1, step + 1)
                wait(0)
                demo.reshapePanels(model, 1, step)
            }
            const steps = [
                ["as first shown", () => {}],
                ["lists grown", reshape(1)],
                ["the smallest window", resize(1040, 680)],
                ["lists shrunk and replaced", reshape(2)],
                ["a wide window", resize(1900, 1000)],
                ["long names", () => { reshape(3)(); demo.showLongNames(model) }],
                ["the smallest window again", resize(1040, 680)],
                ["lists emptied", reshape(0)],
                ["the default window", resize(1240, 800)],
                ["lists grown again", reshape(1)],
            ]
            // Every step runs whatever the one before found: a layout that
            // gave up crashed at the next resize.
            const found = []
            for (const [what, change] of steps) {
                change()
                wait(60)
                const faults = geometry.faults(window)
                if (faults.length > 0) found.push(what + ":\n" + faults.slice(0, 6).join("\n"))
            }
            window.close()
            verify(found.length === 0, data.tag + ", " + found.join("\n"))
        }
    }
}
