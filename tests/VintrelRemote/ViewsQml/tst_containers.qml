import QtQuick
import QtTest
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

// The containers panel over a demo console: the Manage menu confirms or
// acts, every menu closes while an action runs, the switch to the images
// pane, and the run sheet as the user types into it. The demo Macs have no
// connection, so a confirmed action sends nothing and shows no banner.
Item {
    id: stage
    width: 1100
    height: 900

    Component {
        id: tabComponent
        PanelsTab { anchors.fill: parent }
    }

    TestCase {
        name: "Containers"
        when: windowShown

        // Rows made by a Repeater are found through the items, not the objects.
        function findItem(root, name) {
            if (!root) return null
            if (root.objectName === name) return root
            const kids = root.children ?? []
            for (let i = 0; i < kids.length; ++i) {
                const found = findItem(kids[i], name)
                if (found) return found
            }
            // A popup's content hangs under its content item.
            if (root instanceof Popup) return findItem(root.contentItem, name)
            return null
        }
        // The panel first: its first load fails at once without a
        // connection, and the fixed data then takes the failure's place.
        function open(busy) {
            const root = demo.make(3, false)
            demo.showPanels(root, 1)
            const tab = createTemporaryObject(tabComponent, stage, { root: root, macID: demo.macID(root, 1) })
            tab.vesk = "Containers"
            demo.showContainers(root, 1, busy ?? false)
            const model = demo.find(tab, "containersModel")
            verify(model)
            return { root: root, tab: tab, model: model }
        }
        function menuOf(tab, name) {
            const row = findItem(tab, "containerRow_" + name)
            verify(row, name)
            return findItem(row, "manageMenu")
        }
        function choose(tab, name, title) {
            const manage = menuOf(tab, name)
            mouseClick(manage)
            const menu = demo.find(manage, "manageItems")
            tryVerify(() => menu.opened)
            let titles = []
            for (let i = 0; i < menu.count; ++i) titles.push(menu.itemAt(i).text)
            const at = titles.indexOf(title)
            verify(at >= 0, title + " among " + titles)
            mouseClick(menu.itemAt(at))
            tryVerify(() => !menu.visible)
            return titles
        }

        function test_manageConfirmsStopRestartRemoveAndActsOnTheRest() {
            const s = open()
            const sheet = demo.find(s.tab, "containerConfirmation")
            verify(sheet)
            const mac = s.model.macName

            compare(choose(s.tab, "shop-web-1", "Stop"), ["Stop", "Restart", "Pause"])
            tryVerify(() => sheet.opened)
            compare(sheet.title, "Stop shop-web-1 on " + mac + "?")
            compare(sheet.confirmTitle, "Stop")
            verify(!sheet.destructive)
            compare(sheet.icon, "shippingbox")
            mouseClick(findItem(sheet, "cancelButton"))
            tryVerify(() => !sheet.visible)
            verify(!s.model.confirming, "cancel clears the waiting action")

            compare(choose(s.tab, "nightly-import", "Remove"), ["Start", "Remove"])
            tryVerify(() => sheet.opened)
            verify(sheet.destructive)
            compare(sheet.icon, "trash")
            mouseClick(findItem(sheet, "confirmButton"))
            tryVerify(() => !sheet.visible)
            verify(!s.model.confirming)

            compare(choose(s.tab, "shop-db-1", "Resume"), ["Resume", "Stop"])
            wait(50)
            verify(!sheet.visible && !s.model.confirming, "Resume acts at once")
        }

        function test_anOpenManageMenuOutlastsNewFigures() {
            const s = open()
            const row = findItem(s.tab, "containerRow_shop-web-1")
            const stats = row.stats
            const manage = menuOf(s.tab, "shop-web-1")
            mouseClick(manage)
            const menu = demo.find(manage, "manageItems")
            tryVerify(() => menu.opened)
            for (let reading = 0; reading < 3; ++reading) demo.moveContainerFigures(s.root, 1)
            verify(row.stats !== stats, "the row shows the new figures: " + row.stats)
            verify(findItem(s.tab, "containerRow_shop-web-1") === row, "the same row, changed in place")
            verify(menu.opened, "the menu stays open")
            mouseClick(menu.itemAt(0))
            const sheet = demo.find(s.tab, "containerConfirmation")
            tryVerify(() => sheet.opened)
            compare(sheet.title, "Stop shop-web-1 on " + s.model.macName + "?")
            sheet.close()
        }

        function test_everyMenuAndImageButtonWaitsWhileAnActionRuns() {
            const s = open(true)
            for (const name of ["shop-web-1", "shop-db-1", "nightly-import"])
                verify(!menuOf(s.tab, name).usable, name)
            compare(menuOf(s.tab, "shop-web-1").help, "Start, stop or remove this container on " + s.model.macName)
            s.model.pane = "Images"
            demo.showContainers(s.root, 1, true)
            const row = findItem(s.tab, "imageRow_nginx:1.27")
            verify(row)
            verify(!findItem(row, "runButton").usable)
            verify(!findItem(row, "deleteButton").usable)
        }

        function test_theSwitchShowsTheImagesWithoutTheContainersRefresh() {
            const s = open()
            const choice = findItem(s.tab, "paneChoice")
            verify(choice.visible)
            verify(findItem(s.tab, "engineCard_docker"))
            mouseClick(findItem(choice, "segment1"))
            compare(s.model.pane, "Images")
            demo.showContainers(s.root, 1)
            const images = demo.find(s.tab, "imagesModel")
            verify(images)
            compare(images.card.note, "4 images \u00b7 2 in use")
            verify(findItem(s.tab, "imageRow_untagged"))
            tryVerify(() => !findItem(s.tab, "engineCard_docker"), 1000, "the container cards leave")
            verify(!findItem(s.tab, "containersRefresh").visible, "so does their Refresh")
            mouseClick(findItem(choice, "segment0"))
            tryVerify(() => findItem(s.tab, "engineCard_docker") !== null, 1000, "and come back")
        }

        function test_runSheetReadsWhatIsTyped() {
            const s = open()
            s.model.pane = "Images"
            demo.showContainers(s.root, 1)
            const pane = demo.find(s.tab, "imagesModel")
            mouseClick(findItem(findItem(s.tab, "imageRow_nginx:1.27"), "runButton"))
            const sheet = demo.find(s.tab, "runSheet")
            tryVerify(() => sheet.opened)
            const form = pane.runSheet
            compare(form.title, "Run nginx:1.27")
            compare(form.problem, "")
            verify(form.canRun, "an empty form may run")
            const run = findItem(sheet, "runButton")
            verify(run.enabled)

            mouseClick(findItem(findItem(sheet, "addPort"), "button"))
            compare(form.ports.length, 1)
            compare(form.problem, "Enter a number for every port, or remove the row.")
            verify(findItem(sheet, "problemText").visible)
            verify(!run.enabled)

            const host = findItem(findItem(sheet, "portRow0"), "hostField")
            const container = findItem(findItem(sheet, "portRow0"), "containerField")
            host.forceActiveFocus()
            for (const key of ["7", "0", "0", "0", "0"]) keyClick(key)
            container.forceActiveFocus()
            for (const key of ["8", "0"]) keyClick(key)
            compare(form.problem, "Ports must be between 1 and 65535.", "a refusal in words")
            verify(!run.enabled)
            host.forceActiveFocus()
            host.selectAll()
            for (const key of [Qt.Key_Space, "8", "0", "8", "0", Qt.Key_Space]) keyClick(key)
            compare(form.problem, "")
            verify(run.enabled, "white space around a number is fine")

            const add = findItem(findItem(sheet, "addPort"), "button")
            // The sheet outgrows the window long before 16 rows.
            while (form.ports.length < 16) form.addPort()
            verify(!add.enabled, "at most 16 rows")
            compare(form.problem, "Enter a number for every port, or remove the row.")

            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible)
            compare(pane.runSheet, null, "closing drops the form")
            mouseClick(findItem(findItem(s.tab, "imageRow_nginx:1.27"), "runButton"))
            tryVerify(() => sheet.opened)
            compare(pane.runSheet.ports.length, 0, "the next opening starts empty")
            sheet.close()
        }
    }
}
