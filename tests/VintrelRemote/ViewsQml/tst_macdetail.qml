import QtQuick
import QtTest
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// A Mac's page in the console window: tabs and the live indicator, the
// header's buttons, the action banner, the offline notice and the dashboard.
Item {
    id: stage
    width: 1240
    height: 900

    Component {
        id: rootComponent
        RootView {
            anchors.fill: parent
            welcome: WelcomeModel {}
        }
    }

    TestCase {
        name: "MacDetail"
        when: windowShown

        function pageOf(model, index) {
            const view = createTemporaryObject(rootComponent, stage, { root: model })
            verify(view)
            model.openMac(demo.macID(model, index))
            const page = findChild(view, "page").item
            compare(page.objectName, "macDetailPage")
            return page
        }
        function fleet() {
            const model = demo.make(8, false)
            demo.showReadings(model)
            demo.showDetail(model, 2)
            return model
        }

        function test_tabsAndLiveIndicator() {
            const model = fleet()
            const page = pageOf(model, 2)
            const live = findChild(page, "liveIndicator")
            compare(model.detailTab, "Dashboard")
            verify(findChild(page, "dashboardCards").visible)
            tryCompare(live, "opacity", 1)
            compare(live.text, "Live \u00B7 every second")

            mouseClick(findChild(page, "tabHistory"))
            compare(model.detailTab, "History")
            tryCompare(live, "visible", false)
            compare(findChild(page, "tabPlaceholder").text, "History")

            // Every Mac's page shares the tab.
            model.openMac(demo.macID(model, 3))
            const other = findChild(stage, "page").item
            compare(model.detailTab, "History")
            verify(findChild(other, "tabPlaceholder"))

            model.detailTab = "Vesks"
            tryCompare(findChild(other, "liveIndicator"), "opacity", 1)
        }

        function test_headerOfAnOnlineMac() {
            const model = fleet()
            const page = pageOf(model, 2)
            compare(findChild(page, "routePill").text, "LAN \u00B7 13 ms")
            verify(findChild(page, "uptime").text.startsWith("Up 3d"))
            verify(findChild(page, "sshButton").enabled)
            mouseClick(findChild(page, "sshButton"))
            verify(model.sshMac !== "")
            model.dismiss("ssh")
            mouseClick(findChild(page, "tunnelsButton"))
            verify(model.tunnelsMac !== "")
        }

        function test_gpuAndProcessButtonsOpenTheirPanels() {
            const model = fleet()
            const page = pageOf(model, 2)
            mouseClick(findChild(page, "openGpuVesk"))
            compare(model.vesk, "GPU")
            compare(model.detailTab, "Vesks")
            model.detailTab = "Dashboard"
            const shown = findChild(stage, "page").item
            const flick = findChild(shown, "dashboard")
            flick.contentY = flick.contentHeight - flick.height
            const button = findChild(shown, "openProcessVesk")
            verify(button)
            mouseClick(button)
            compare(model.vesk, "Processes")
            compare(model.detailTab, "Vesks")
        }

        function test_bannerIsReplacedAndDismissed() {
            const model = fleet()
            const page = pageOf(model, 2)
            const banner = findChild(page, "actionBanner")
            verify(!banner.visible)
            demo.showBanner(model, 2, "Quit Xcode.", false)
            verify(banner.visible)
            compare(banner.isError, false)
            demo.showBanner(model, 2, "Not sent: the Mac is offline.", true)
            compare(findChild(banner, "bannerText").text, "Not sent: the Mac is offline.")
            compare(banner.isError, true)
            mouseClick(findChild(banner, "dismissBanner"))
            verify(!banner.visible)
        }

        function test_offlineAndDisconnectedMacs() {
            const model = fleet()
            let page = pageOf(model, 6)
            verify(!findChild(page, "sshButton").enabled)
            verify(!findChild(page, "routePill").visible)
            const button = findChild(page, "noticeButton")
            verify(button.visible)
            compare(button.text, "Try now")

            demo.disconnectMac(model, 6)
            tryCompare(button, "text", "Connect")
            compare(findChild(page, "dashboardCards").visible, false)
        }

        function test_waitingForFirstReadings() {
            const model = fleet()
            demo.connectMac(model, 7)
            const page = pageOf(model, 7)
            verify(findChild(page, "readingIndicator").visible)
            verify(!findChild(page, "dashboardCards").visible)
        }

        function test_dashboardCards() {
            const model = fleet()
            const page = pageOf(model, 2)
            compare(findChild(page, "loadLine").text, "Load 3.42  2.90  2.15")
            compare(findChild(page, "gpuMessage").visible, false)
            compare(findChild(page, "diskCaption").text, "Startup disk \u00B7 Whole drive (disk3), shared with Data")
            const picker = findChild(page, "volumePicker")
            verify(picker.visible)
            compare(picker.currentText, "Macintosh HD")
            picker.activated(2)
            compare(picker.currentText, "Backup")
            compare(findChild(page, "diskCaption").text, "External")
            verify(findChild(page, "memorySegments").visible)
        }
    }
}
