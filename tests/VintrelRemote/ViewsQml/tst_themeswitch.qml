import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// A colour theme or appearance switched under a page already on screen: the
// page then shows every colour a page built afresh in the new palette shows,
// item by item, the status dots, percentages, bars, rings and sparklines too.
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
        name: "ThemeSwitch"
        when: windowShown

        function init() {
            Theme.reduceMotion = true
            Theme.colorTheme = "website"
            Theme.appearance = "light"
        }
        function cleanup() {
            Theme.colorTheme = "website"
            Theme.appearance = "light"
            Theme.reduceMotion = false
        }

        // Every colour an item and what it holds show, keyed by its place.
        function coloursOf(object, path, found) {
            for (const name of ["color", "textColor", "tint", "strokeColor", "fillColor", "dot", "swatch", "ink"]) {
                if (!(name in object)) continue
                const value = object[name]
                if (value !== undefined && value !== null && typeof value !== "function") found.push(path + "." + name + " " + value)
            }
            if (object.border && object.border.color !== undefined) found.push(path + ".border " + object.border.color)
            const parts = object.data ?? []
            for (let i = 0; i < parts.length; ++i) coloursOf(parts[i], path + "/" + i + ":" + (parts[i].objectName ?? ""), found)
            return found
        }
        function pageColours(view) {
            const page = findChild(view, "page").item
            verify(page)
            return coloursOf(page, page.objectName, [])
        }
        function shown(model, data) {
            if (data.route === "mac") {
                model.detailTab = data.tab
                model.openMac(demo.macID(model, 1))
            } else {
                model.go(data.route)
            }
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            verify(view)
            // The panel's own asking failed without a connection: the Mac's answer comes after.
            if (data.vesk === "Containers") demo.showContainers(model, 1)
            wait(50)   // the pages' own models publish once per turn
            return view
        }

        function test_switchUnderAPageShowsTheFreshPagesColours_data() {
            const pages = [
                { route: "overview" }, { route: "macs" }, { route: "alerts" }, { route: "logs" },
                { route: "mac", tab: "Dashboard" }, { route: "mac", tab: "Vesks", vesk: "CPU" },
                { route: "mac", tab: "Vesks", vesk: "Memory" }, { route: "mac", tab: "Vesks", vesk: "Containers" },
            ]
            const switches = [{ name: "theme", colorTheme: "ocean", appearance: "light" },
                              { name: "appearance", colorTheme: "website", appearance: "dark" }]
            const rows = []
            for (const page of pages)
                for (const change of switches)
                    rows.push(Object.assign({ tag: [page.route, page.tab, page.vesk, change.name].filter(x => x).join(" ") },
                                            page, change))
            return rows
        }
        function test_switchUnderAPageShowsTheFreshPagesColours(data) {
            const model = demo.make(8, true)
            demo.showReadings(model)
            demo.showAlerts(model, 3)
            demo.showPanels(model, 1)
            demo.addLog(model, "warning", "Render Node", "The Mac stopped answering.")
            if (data.vesk) model.vesk = data.vesk
            const built = shown(model, data)
            const before = pageColours(built)

            Theme.colorTheme = data.colorTheme
            Theme.appearance = data.appearance
            const fresh = pageColours(shown(model, data))
            // Some colours fade to the new palette over a moment.
            let switched = []
            const stale = () => (switched = pageColours(built)).filter((entry, i) => entry !== fresh[i])
            tryVerify(() => stale().length === 0, 1000)
            compare(switched.length, fresh.length, "the same items")
            compare(stale(), [], "colours kept from before the switch")
            verify(switched.some((entry, i) => entry !== before[i]), "the palette did change")
        }
    }
}
