import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.SettingsView

// The appearance and colour-theme tiles. A click stores the choice through
// the same commands as the View menu, so both always show the same.
SettingsSection {
    id: card
    required property SettingsModel model
    required property QtObject root
    title: "Appearance"
    subtitle: "Also in the View menu"
    icon: "paintbrush.fill"

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 18
        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            Repeater {
                model: card.model.appearanceTiles
                delegate: AppearanceTile {
                    required property var modelData
                    tile: modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onClicked: card.root.runMenu("appearance:" + modelData.value)
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.divider
        }
        ColumnLayout {
            spacing: 4
            Text {
                text: "Color theme"
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.label
            }
            Text {
                text: "Each theme has a light and a dark version, and follows the appearance above."
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: card.model.themeTiles
                delegate: ColorThemeTile {
                    required property var modelData
                    tile: modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onClicked: card.root.runMenu("colorTheme:" + modelData.value)
                }
            }
        }
    }
}
