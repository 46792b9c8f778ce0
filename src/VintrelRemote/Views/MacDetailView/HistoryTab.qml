import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.MacDetailView

// What this console recorded of the Mac over the chosen range: the range
// picker and export, the connectivity strip and the metric charts.
Flickable {
    id: tab
    objectName: "historyTab"
    required property var detail
    contentHeight: column.implicitHeight + 56
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

    HistoryModel {
        id: historyModel
        objectName: "historyModel"
        console: tab.detail.console
        macID: tab.detail.macID
    }

    ColumnLayout {
        id: column
        x: 28
        y: 28
        width: tab.width - 56
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: "Recorded by this console while it runs \u00B7 kept for 30 days, in 5-minute steps after the first day"
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.textSecondary
            }
            RangePicker { history: historyModel }
            SecondaryButton {
                objectName: "exportButton"
                text: "Export CSV"
                icon.name: "square.and.arrow.down"
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: "Save this range as a CSV file"
                onClicked: historyModel.exportCsv()
            }
        }
        ConnectivityCard { history: historyModel; strip: historyModel.connectivity; segments: historyModel.segments }
        MetricChart { history: historyModel; figures: historyModel.charts[0] }
        MetricChart { history: historyModel; figures: historyModel.charts[1] }
        MetricChart { history: historyModel; figures: historyModel.charts[2] }
        RowLayout {
            id: pair
            Layout.fillWidth: true
            spacing: 16
            readonly property real half: (width - spacing) / 2
            MetricChart { history: historyModel; figures: historyModel.charts[3]; Layout.preferredWidth: pair.half; Layout.maximumWidth: pair.half; Layout.alignment: Qt.AlignTop }
            MetricChart { history: historyModel; figures: historyModel.charts[4]; Layout.preferredWidth: pair.half; Layout.maximumWidth: pair.half; Layout.alignment: Qt.AlignTop }
        }
        MetricChart { history: historyModel; figures: historyModel.charts[5] }
    }
}
