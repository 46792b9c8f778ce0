import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The sleep panel: why the Mac does or does not sleep, the processes that
// hold it awake, the holds expected while the display is on, and its timers.
ColumnLayout {
    id: panel
    property alias macID: sleep.macID
    property alias console: sleep.console

    spacing: 16
    SleepPanelModel { id: sleep; objectName: "sleepModel" }
    Component.onCompleted: sleep.open()

    RefreshButton {
        Layout.alignment: Qt.AlignRight
        loading: sleep.refreshing
        updated: sleep.updated
        onClicked: sleep.refresh()
    }
    LoadStatus {
        look: sleep.loadLook
        error: sleep.loadError
        onRetry: sleep.refresh()
    }
    Headline { visible: sleep.hasSnapshot; look: sleep.headline }
    SleepPanelBlockers {
        objectName: "keepingAwake"
        visible: sleep.hasSnapshot && sleep.blockers.length > 0
        title: "Keeping it awake"
        icon: "bolt.fill"
        rows: sleep.blockers
    }
    SleepPanelBlockers {
        objectName: "expectedHolds"
        visible: sleep.hasSnapshot && sleep.expectedHolds.length > 0
        title: "Expected while the display is on"
        icon: "display"
        rows: sleep.expectedHolds
    }
    Card {
        objectName: "powerSettings"
        visible: sleep.hasSettings
        CardTitle { title: "Power settings"; icon: "gearshape" }
        Item { implicitHeight: 6 }
        InfoRow { label: "Sleep after"; value: sleep.sleepAfter }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
        InfoRow { label: "Display sleeps after"; value: sleep.displaySleepsAfter }
    }
}
