import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The models panel: the local LLM runners on the Mac, what they use and what
// they hold loaded, asked for again 3 s after each answer while shown.
ColumnLayout {
    id: panel
    property alias macID: models.macID
    property alias console: models.console

    spacing: 16
    ModelsPanelModel { id: models; objectName: "modelsModel"; active: panel.visible }

    LoadStatus { look: models.loadLook; error: models.loadError; onRetry: models.retry() }
    Headline { visible: !!models.headline.text; look: models.headline }
    Repeater {
        model: models.hasSnapshot ? models.runners : []
        ModelsRunnerCard {
            required property var modelData
            runner: modelData
        }
    }
}
