import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.MacDetailView

// What the Mac told about itself, its hardware, the live connection and
// the pairing this console keeps: four cards, two to a row.
Flickable {
    id: tab
    objectName: "deviceTab"
    required property var detail
    contentHeight: grid.implicitHeight + 56
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    DeviceModel {
        id: device
        objectName: "deviceModel"
        console: tab.detail.console
        macID: tab.detail.macID
    }

    GridLayout {
        id: grid
        x: 28
        y: 28
        width: tab.width - 56
        columns: 2
        columnSpacing: 16
        rowSpacing: 16

        // Counted: the cards are a new list on every reading, and a new
        // list would make the repeater build every card and row again.
        Repeater {
            model: device.cards.length
            InfoCard {
                required property int index
                readonly property var modelData: device.cards[index] ?? ({ title: "", icon: "", rows: [] })
                objectName: "infoCard"
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                title: modelData.title
                icon: modelData.icon
                rows: modelData.rows
            }
        }
    }
}
