import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.SettingsView

// The settings page: the header and the eight cards in one scrolling column,
// at most 820 wide, flush with the leading margin.
Item {
    id: page
    objectName: "settingsPage"
    required property QtObject root

    SettingsModel {
        id: settings
        console: page.root.console
        preferences: page.root.preferences
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            id: column
            objectName: "settingsColumn"
            x: 28
            y: 36
            width: Math.min(820, scroll.availableWidth - 56)
            spacing: 20

            PageHeader {
                objectName: "pageHeader"
                Layout.fillWidth: true
                title: "Settings"
                subtitle: "How Vintrel Remote looks, what it warns you about, and what it keeps"
            }
            AccountPointer { root: page.root }
            AppearanceSection { model: settings; root: page.root }
            LiveDataSection { model: settings }
            AlertsSection { model: settings }
            DataSection { model: settings; root: page.root }
            ConsoleSection { model: settings; updater: page.root.updater }
            SSHSettingsSection { model: settings }
            ShortcutsSection { shortcuts: page.root.shortcutTable }
            Item { implicitHeight: 8 }
        }
    }
}
