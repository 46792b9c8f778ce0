import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

// The models panel over a demo console: a request 3 s after each answer while
// the panel shows and none once it has gone, the failure card over the
// runners held, and a Mac that runs no runner.
Item {
    id: stage
    width: 1000
    height: 900

    Component {
        id: tabComponent
        VesksTab { anchors.fill: parent }
    }
    // Reads the session's models without asking for them.
    Component {
        id: observerComponent
        ModelsPanelModel {}
    }

    TestCase {
        name: "ModelsVeskView"
        when: windowShown

        function openModels(root) {
            const tab = createTemporaryObject(tabComponent, stage, { root: root, macID: demo.macID(root, 1) })
            tab.vesk = "Models"
            const model = findChild(tab, "modelsModel")
            verify(model)
            return { tab: tab, model: model }
        }

        function test_asksEveryThreeSecondsOnlyWhileShown() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const panel = openModels(root)
            // The Mac has no connection: each request fails at once, which is
            // how a request shows here.
            compare(panel.model.loadLook, "failed")
            demo.showDevicePanels(root, 1, "")
            compare(panel.model.loadLook, "nothing")
            demo.advance(root, 2.9)
            compare(panel.model.loadLook, "nothing", "no request before 3 s")
            demo.advance(root, 0.2)
            compare(panel.model.loadLook, "failed", "the next request 3 s after the answer")

            const observer = createTemporaryObject(observerComponent, stage,
                                                   { console: root.console, macID: demo.macID(root, 1) })
            panel.tab.vesk = "CPU"
            tryVerify(() => findChild(panel.tab, "modelsModel") === null)
            demo.showDevicePanels(root, 1, "")
            demo.advance(root, 10)
            compare(observer.loadLook, "nothing", "no request once the panel has gone")
            panel.tab.vesk = "Models"
            // Coming back asks at once.
            tryVerify(() => findChild(panel.tab, "modelsModel") !== null)
            compare(findChild(panel.tab, "modelsModel").loadLook, "failed")
        }

        function test_runnerCardsStayUnderAFailure() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const panel = openModels(root)
            const model = panel.model
            verify(findChild(panel.tab, "loadStatus").visible, "the failure card")
            compare(findChild(panel.tab, "loadStatus").look, "failed")
            compare(model.runners.map(runner => runner.title), ["Ollama", "LM Studio", "MLX"], "over the runners held")
            verify(findChild(panel.tab, "runner_ollama").visible)
            verify(!findChild(findChild(panel.tab, "runner_ollama"), "noModel").visible)
            verify(findChild(findChild(panel.tab, "runner_lmStudio"), "noModel").visible, "No model loaded.")
            const mlx = model.runners[2]
            compare(mlx.note, "Measuring\u2026")
            compare(mlx.models[0].value, "from its command line")
            verify(mlx.runnerNote.length > 0)
            compare(model.runners[0].models[0].value.split(" \u00b7 ").slice(1), ["75% GPU / 25% CPU", "Q4_K_M", "8192 ctx"])
            compare(Object.keys(model.headline).length, 0, "no headline while runners run")
        }

        function test_noRunner() {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const panel = openModels(root)
            demo.showDevicePanels(root, 1, "noRunners")
            const model = panel.model
            compare(model.headline.text, "No local LLM runner is running on " + model.macName)
            compare(model.headline.tone, "neutral")
            compare(model.headline.detail, ["ModelVesk recognises Ollama, LM Studio, MLX, llama.cpp and llamafile."])
            compare(model.runners.length, 0)
            verify(!findChild(panel.tab, "runner_ollama"))
        }
    }
}
