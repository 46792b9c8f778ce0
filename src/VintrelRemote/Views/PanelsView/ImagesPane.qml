import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The images pane: the engine's images, asked for once when shown and on
// Refresh, each with Run (the run sheet) and Delete (after a question).
ColumnLayout {
    id: pane
    property alias macID: images.macID
    property alias console: images.console

    spacing: 12
    ImagesPaneModel { id: images; objectName: "imagesModel"; active: pane.visible }

    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true; implicitHeight: 1 }
        PanelRefresh { loading: images.load.loading ?? false; updated: images.updated; onClicked: images.refresh() }
    }
    PanelLoadStatus {
        look: images.load.look ?? "asking"
        error: images.load.error ?? ""
        onRetry: images.refresh()
    }
    Card {
        objectName: "imagesCard"
        visible: images.hasSnapshot
        padding: 16
        CardTitle { title: images.card.title ?? ""; icon: "square.stack.3d.up"; note: images.card.note ?? "" }
        Item { implicitHeight: 8 }
        Text {
            visible: (images.card.statusText ?? "") !== ""
            Layout.fillWidth: true
            text: images.card.statusText ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.textSecondary
        }
        Text {
            visible: images.card.empty ?? false
            text: "No images."
            font.pixelSize: 13
            color: Theme.textSecondary
        }
        Repeater {
            model: images.card.rows ?? []
            ImagesPaneRow { Layout.fillWidth: true; host: images }
        }
    }
    ImagesPaneConfirmation { host: images }
    RunContainerSheet { host: images }
}
