import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The Mac's local overrides: what would redirect the name being tested, the
// hosts lines beyond macOS's own and the resolver files; after a first
// failed load its sentence with a "Try again" of its own.
ColumnLayout {
    id: overrides
    required property DNSPanelModel host
    Layout.fillWidth: true
    visible: host.overridesLook !== "nothing"
    spacing: 0

    Card {
        objectName: "overridesFailure"
        visible: overrides.host.overridesLook === "failed"
        padding: 14
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Icon { name: "exclamationmark.triangle.fill"; size: 14; color: Theme.warning }
            Text {
                Layout.fillWidth: true
                text: overrides.host.overridesFailure
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.label
            }
            SecondaryButton {
                objectName: "overridesTryAgain"
                text: "Try again"
                onClicked: overrides.host.retryOverrides()
            }
        }
    }
    Card {
        objectName: "overridesCard"
        visible: overrides.host.overridesLook === "card"
        CardTitle { title: "Local overrides"; icon: "doc.text.magnifyingglass"; note: overrides.host.overridesNote }
        Item { implicitHeight: 6 }
        Repeater {
            model: overrides.host.explanations
            RowLayout {
                required property string modelData
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                spacing: 6
                Icon { Layout.alignment: Qt.AlignTop; name: "exclamationmark.triangle.fill"; size: 12; color: Theme.warning }
                Text {
                    objectName: "explanation"
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.warning
                }
            }
        }
        Text {
            visible: overrides.host.noOverrides !== ""
            Layout.fillWidth: true
            text: overrides.host.noOverrides
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Repeater {
            model: overrides.host.overrideRows
            ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                InfoRow { label: modelData.label; value: modelData.value; mono: true }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
            }
        }
    }
}
