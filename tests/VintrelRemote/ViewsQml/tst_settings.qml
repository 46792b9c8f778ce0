import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The settings page in the console window over demo consoles: the alert
// rules' chips, switches and Restore defaults, clearing every history behind
// its confirmation, the fingerprint copy and the shortcut table.
Item {
    id: stage
    // Tall enough for the whole page: clicks land on what they aim at.
    width: 1240
    height: 2400

    Component {
        id: rootComponent
        RootView {
            anchors.fill: parent
            welcome: WelcomeModel {}
        }
    }

    TestCase {
        name: "Settings"
        when: windowShown

        function settingsPage(macCount) {
            const model = demo.make(macCount, false, false, true)
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            model.go("settings")
            const page = findChild(view, "page").item
            compare(page.objectName, "settingsPage")
            return { model: model, view: view, page: page }
        }
        function chipSelected(chips, index) {
            return findChild(chips, "chip" + index).selected
        }
        function clickItem(item) {
            item.forceActiveFocus()
            mouseClick(item)
        }

        function test_chipsSwitchesAndRestore() {
            const shown = settingsPage(2)
            const page = shown.page
            const restore = findChild(page, "restoreDefaults")
            const cpu = findChild(page, "cpuThresholdChips")
            const minutes = findChild(page, "cpuMinutesChips")
            verify(!restore.enabled, "the default rules need no restoring")
            verify(chipSelected(cpu, 2), "90% chosen")

            clickItem(findChild(cpu, "chip1"))
            verify(chipSelected(cpu, 1), "80% chosen")
            verify(!chipSelected(cpu, 2))
            verify(restore.enabled)

            // The CPU switch off dims both chip rows, which keep their
            // choice and ignore clicks.
            clickItem(findChild(page, "cpuSwitch"))
            verify(!findChild(page, "cpuSwitch").checked)
            tryCompare(cpu, "opacity", 0.4)
            tryCompare(minutes, "opacity", 0.4)
            clickItem(findChild(cpu, "chip3"))
            verify(chipSelected(cpu, 1), "a dimmed row changes nothing")

            clickItem(restore)
            verify(findChild(page, "cpuSwitch").checked, "Restore defaults turns the rule back on")
            verify(chipSelected(cpu, 2))
            tryCompare(cpu, "opacity", 1)
            verify(!restore.enabled)
        }

        function test_clearAllHistoryAsksFirst() {
            const empty = settingsPage(0)
            verify(!findChild(empty.page, "clearAll").enabled, "nothing to clear without a paired Mac")

            const shown = settingsPage(3)
            compare(findChild(shown.page, "pairedCount").text, "3")
            const clear = findChild(shown.page, "clearAll")
            verify(clear.enabled)
            clickItem(clear)
            const confirm = findChild(shown.page, "clearConfirm")
            tryVerify(() => confirm.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !confirm.visible)
            compare(findChild(shown.page, "pairedCount").text, "3", "Cancel keeps everything")
        }

        function test_fingerprintCopy() {
            const shown = settingsPage(1)
            const fingerprint = findChild(shown.page, "fingerprint")
            compare(fingerprint.text, "—", "a console without a key shows a dash")
            const copy = findChild(shown.page, "copyFingerprint")
            const icon = copy.children[0]
            compare(icon.name, "doc.on.doc")
            mouseClick(copy)
            compare(icon.name, "checkmark")
            compare(demo.clipboardText(), "—", "the text as shown, dash and all")
            verify(!demo.clipboardMarkedSecret(), "a fingerprint is no secret")
            mouseClick(copy)
            compare(icon.name, "checkmark", "the check mark stays while the page is open")
        }

        function test_shortcutTableComesFromTheMenus() {
            const shown = settingsPage(1)
            const keys = shown.model.shortcutTable.map(row => row.keys)
            compare(keys, ["Ctrl+K", "Ctrl+Shift+N", "Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+Q",
                           "Ctrl+Alt+S", "Ctrl+,"])
            const grid = findChild(shown.page, "shortcutGrid")
            compare(grid.columns, 2)
        }

        function test_tilesStoreTheAppearanceAndTheme() {
            const shown = settingsPage(1)
            const appearance = Theme.appearance
            const colorTheme = Theme.colorTheme
            mouseClick(findChild(shown.page, "appearanceTile_dark"))
            compare(Theme.appearance, "dark")
            verify(findChild(shown.page, "appearanceTile_dark").tile.selected)
            mouseClick(findChild(shown.page, "themeTile_ocean"))
            compare(Theme.colorTheme, "ocean")
            verify(findChild(shown.page, "themeTile_ocean").tile.selected)
            verify(!findChild(shown.page, "themeTile_website").tile.selected)
            // The keyboard chooses as well: Tab reaches a tile, Space picks it.
            const website = findChild(findChild(shown.page, "themeTile_website"), "tabStop")
            for (let tabs = 0; tabs < 60 && !website.activeFocus; ++tabs) keyClick(Qt.Key_Tab)
            verify(website.activeFocus, "Tab reaches a theme tile")
            keyClick(Qt.Key_Space)
            compare(Theme.colorTheme, "website")
            Theme.appearance = appearance
            Theme.colorTheme = colorTheme
        }

        function test_accountPointerOpensTheAccountPage() {
            const shown = settingsPage(1)
            clickItem(findChild(shown.page, "openAccount"))
            compare(shown.model.page, "account")
        }
    }
}
