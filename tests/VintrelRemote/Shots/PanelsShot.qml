import QtQuick
import VintrelRemote.Theme
import VintrelRemote.PanelsView
import VintrelRemote.RootView

// One Mac's diagnostic panels on their own, from fixed panel data. `look`
// names the panel kind; "inspector" opens the process inspector,
// "processMenu" a process row's menu, "offline" shows a Mac that never
// answered; "containerConfirm", "manageMenu", "images" and "run" show the
// containers panel's confirmation, a container's Manage menu, images pane
// and run sheet.
Item {
    id: shot
    property string look: "CPU"
    readonly property var demoRoot: demo.make(3, false)
    readonly property bool containers: ["Containers", "containerConfirm", "manageMenu", "images", "run"].includes(look)

    Rectangle { anchors.fill: parent; color: Theme.background }

    VesksTab {
        id: tab
        anchors.fill: parent
        root: shot.demoRoot
        macID: demo.macID(shot.demoRoot, 1)
    }

    // Repeater rows are found through the items, not the objects.
    function item(root, name) {
        if (root.objectName === name) return root
        for (let i = 0; i < (root.children ?? []).length; ++i) {
            const found = item(root.children[i], name)
            if (found) return found
        }
        return null
    }

    Component.onCompleted: {
        // The panel first: its first request fails at once on a Mac without a
        // connection, and the fixed data then takes the failure's place.
        tab.vesk = ["inspector", "processMenu", "offline"].includes(look) ? "Processes" : containers ? "Containers" : look.replace(" failed", "")
        // "… failed": readings but no connection, so the panel's own loads fail.
        if (look.endsWith(" failed")) demo.showReadings(demoRoot)
        else if (look !== "offline") demo.showPanels(demoRoot, 1, false)
        if (look === "DNS") demo.find(tab, "dnsModel").testName = "api.dev.test"
        if (look === "images" || look === "run") demo.find(tab, "containersModel").pane = "Images"
        if (containers) demo.showContainers(demoRoot, 1)
    }
    // The inspector is a popup: it opens once the window is there.
    Timer {
        running: shot.look === "inspector"
        interval: 0
        onTriggered: {
            demo.find(tab, "processesModel").inspectRow(0)
            demo.showPanels(shot.demoRoot, 1, true)
        }
    }
    // So are the menus: a process row's, its row chosen first as a right
    // click would, and the first container's Manage menu.
    Timer {
        running: shot.look === "processMenu" || shot.look === "manageMenu"
        interval: 0
        onTriggered: {
            if (shot.look === "processMenu") {
                demo.find(tab, "processesModel").chooseRow(1)
                demo.find(tab, "processMenu").popup(220, 300)
                return
            }
            const menu = demo.find(shot.item(tab, "containerRow_shop-web-1"), "manageItems")
            menu.popup(0, menu.parent.height)
        }
    }
    // The containers panel's sheets are popups too.
    Timer {
        running: shot.look === "containerConfirm" || shot.look === "run"
        interval: 0
        onTriggered: {
            if (shot.look === "containerConfirm") {
                demo.find(tab, "containersModel").choose("docker", "8d1e4f2a6b3c", "stop")
                return
            }
            const images = demo.find(tab, "imagesModel")
            images.askRun(images.card.rows[0].id)
            const form = images.runSheet
            form.addPort()
            form.addPort()
            const item = shot.item
            const sheet = demo.find(tab, "runSheet").contentItem
            const fill = (row, host, container) => {
                item(item(sheet, row), "hostField").text = host
                item(item(sheet, row), "containerField").text = container
            }
            fill("portRow0", "8080", "80")
            fill("portRow1", "8080", "80")
            item(sheet, "nameField").text = "shop-preview"
        }
    }
}
