import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.MacDetailView

// The page of one Mac: header, tab bar with the live indicator, the action
// banner, and the selected tab, made afresh each time it is shown.
Item {
    id: page
    objectName: "macDetailPage"
    // The console window's root model, untyped (see PageArea).
    required property QtObject root
    // The panels tab's content; its module sets a component of its own here.
    property Component vesksTab: vesksPlaceholder

    MacDetailModel {
        id: macDetail
        console: page.root.console
        macID: page.root.pageMacID
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DetailHeader {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 34
            detail: macDetail
            root: page.root
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 20
            Layout.bottomMargin: 14
            spacing: 12
            DetailTabBar { detail: macDetail }
            Item { Layout.fillWidth: true }
            LiveIndicator {
                objectName: "liveIndicator"
                visible: opacity > 0
                opacity: macDetail.liveVisible ? 1 : 0
                Behavior on opacity { enabled: !Theme.reduceMotion; NumberAnimation { duration: 200 } }
                text: macDetail.liveText
            }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.divider
        }
        // The banner comes down from the hairline as it fades in and goes
        // back up as it fades out, and the tab below moves with it.
        Item {
            id: bannerSlot
            property real shown: macDetail.hasBanner ? 1 : 0
            Behavior on shown { enabled: !Theme.reduceMotion; NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            Layout.fillWidth: true
            Layout.preferredHeight: shown * (banner.height + 14)
            visible: shown > 0
            clip: true
            ActionBanner {
                id: banner
                objectName: "actionBanner"
                visible: bannerSlot.visible
                x: 28
                y: 14 - (1 - bannerSlot.shown) * (height + 14)
                width: bannerSlot.width - 56
                height: implicitHeight
                opacity: bannerSlot.shown
                // The last message stays while the banner leaves.
                text: macDetail.hasBanner ? macDetail.bannerText : text
                isError: macDetail.hasBanner ? macDetail.bannerIsError : isError
                onDismissed: macDetail.dismissBanner()
            }
        }
        Loader {
            id: content
            objectName: "tabContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property var tabs: ({
                "Dashboard": dashboardTab,
                "History": historyTab,
                "Device": deviceTab,
                "Management": managementTab,
                "Vesks": page.vesksTab
            })
            sourceComponent: tabs[macDetail.tab] ?? placeholderTab
        }
    }

    Component {
        id: dashboardTab
        DashboardTab { detail: macDetail }
    }
    Component {
        id: historyTab
        HistoryTab { detail: macDetail }
    }
    Component {
        id: deviceTab
        DeviceTab { detail: macDetail }
    }
    Component {
        id: managementTab
        ManagementTab { detail: macDetail }
    }
    Component {
        id: vesksPlaceholder
        TabPlaceholder { title: "Vesks" }
    }
    Component {
        id: placeholderTab
        TabPlaceholder { title: macDetail.tab }
    }
}
