import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One runner: its name and what its processes use, then each loaded model
// with where it sits, and the runner's own note.
Card {
    id: card
    required property var runner   // id, title, note, models, runnerNote

    objectName: "runner_" + runner.id
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        CardTitle {
            Layout.bottomMargin: 6
            title: card.runner.title
            icon: "brain"
            note: card.runner.note
        }
        Text {
            objectName: "noModel"
            visible: card.runner.models.length === 0
            topPadding: 6
            bottomPadding: 6
            text: "No model loaded."
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Repeater {
            model: card.runner.models
            ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                InfoRow { label: modelData.name; value: modelData.value }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
            }
        }
        Text {
            visible: card.runner.runnerNote !== ""
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: card.runner.runnerNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Theme.textTertiary
        }
    }
}
