import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The five tabs of the page; the selected one sits on the accent gradient.
Rectangle {
    id: bar
    required property var detail
    implicitWidth: tabs.implicitWidth + 8
    implicitHeight: tabs.implicitHeight + 8
    radius: 12
    color: Theme.surface
    border.color: Theme.border

    Row {
        id: tabs
        x: 4
        y: 4
        spacing: 2
        Repeater {
            model: bar.detail.tabs
            Item {
                id: tab
                required property var modelData
                readonly property bool selected: modelData.title === bar.detail.tab
                objectName: "tab" + modelData.title
                width: label.implicitWidth + 28
                height: 30
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                Accessible.selected: selected

                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    visible: !tab.selected && hover.hovered
                    color: Theme.hover
                }
                Rectangle {
                    objectName: "selection"
                    anchors.fill: parent
                    radius: 9
                    visible: tab.selected
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.accent }
                        GradientStop { position: 1; color: Theme.accentEnd }
                    }
                }
                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 7
                    readonly property color ink: tab.selected ? Theme.onAccent : hover.hovered ? Theme.label : Theme.textSecondary
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: tab.modelData.symbol
                        size: 13
                        color: label.ink
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tab.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: tab.selected ? Font.DemiBold : Font.Medium
                        color: label.ink
                    }
                }
                HoverHandler { id: hover }
                TapHandler { onTapped: bar.detail.tab = tab.modelData.title }
            }
        }
    }
}
