import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.MacsView

// Table, grid or compact: the highlighted one is the stored layout.
Rectangle {
    id: picker
    required property var model
    width: row.width + 6
    height: row.height + 6
    radius: 8
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    Row {
        id: row
        x: 3
        y: 3
        spacing: 2
        Repeater {
            model: [
                { layout: "table", icon: "list.bullet", help: "Table" },
                { layout: "grid", icon: "square.grid.2x2", help: "Grid" },
                { layout: "compact", icon: "rectangle.grid.1x2", help: "Compact" }
            ]
            Rectangle {
                id: choice
                required property var modelData
                readonly property bool chosen: picker.model.layout === modelData.layout
                objectName: "layout-" + modelData.layout
                width: 28
                height: 24
                radius: 6
                color: chosen ? Theme.selection : "transparent"
                Icon {
                    anchors.centerIn: parent
                    name: choice.modelData.icon
                    size: 12
                    color: choice.chosen ? Theme.label : Theme.textSecondary
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: picker.model.layout = choice.modelData.layout
                }
                ToolTip.visible: area.containsMouse
                ToolTip.text: modelData.help
            }
        }
    }
}
