import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.MacDetailView

// The live cards of the Mac; before its first readings a waiting line or the
// offline notice. Readings of a Mac that is not online stay, dimmed.
Flickable {
    id: tab
    objectName: "dashboard"
    required property var detail
    contentHeight: body.implicitHeight + 56
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    DashboardModel {
        id: dashboard
        console: tab.detail.console
        macID: tab.detail.macID
    }

    Item {
        id: body
        x: 28
        y: 28
        width: tab.width - 56
        implicitHeight: dashboard.hasVitals ? cards.implicitHeight : waiting.visible ? waiting.y + waiting.height : notice.implicitHeight

        Row {
            id: waiting
            objectName: "readingIndicator"
            visible: !dashboard.hasVitals && dashboard.waiting
            y: 80
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Spinner { anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: dashboard.waitingText
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.textSecondary
            }
        }
        OfflineNotice {
            id: notice
            visible: !dashboard.hasVitals && !dashboard.waiting
            width: parent.width
            look: tab.detail.notice
            onPressed: tab.detail.connectNow()
        }
        ColumnLayout {
            id: cards
            objectName: "dashboardCards"
            visible: dashboard.hasVitals
            width: parent.width
            spacing: 16
            opacity: dashboard.opacity

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 16
                rowSpacing: 16
                CPUCard { card: dashboard.cpu; Layout.preferredWidth: 1; Layout.fillWidth: true }
                GPUCard { card: dashboard.gpu; detail: tab.detail; Layout.preferredWidth: 1; Layout.fillWidth: true }
                MemoryCard { card: dashboard.memory; Layout.preferredWidth: 1; Layout.fillWidth: true }
                DiskCard { card: dashboard.disk; dashboard: dashboard; Layout.preferredWidth: 1; Layout.fillWidth: true }
                NetworkCard { card: dashboard.network; Layout.columnSpan: 2; Layout.fillWidth: true }
            }
            TopProcessesCard { card: dashboard.top; detail: tab.detail; Layout.fillWidth: true }
        }
    }
}
