import QtQuick
import VintrelRemote.Theme

// Over a hovered chart, standing on the plot's top: the time, then each
// series' nearest value beside a dot of its colour.
Rectangle {
    id: box
    required property var label   // {date, rows: [{metric, text}]}

    objectName: "hoverLabel"
    width: column.implicitWidth + 16
    height: column.implicitHeight + 12
    radius: 7
    color: Theme.surfaceAlt
    border.color: Theme.border
    border.width: 1

    Column {
        id: column
        x: 8
        y: 6
        spacing: 3
        Text {
            objectName: "hoverDate"
            text: box.label.date ?? ""
            textFormat: Text.PlainText
            font.pointSize: Theme.points(10.5)
            color: Theme.textSecondary
        }
        Repeater {
            model: box.label.rows ?? []
            Row {
                required property var modelData
                spacing: 5
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme[Indicators.metricRole(modelData.metric)]
                }
                Text {
                    text: modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.label
                }
            }
        }
    }
}
