import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The five tabs of the page. The selected one sits on the accent gradient
// with its accent shadow, which slides to the tab the user picks.
Rectangle {
    id: bar
    required property var detail
    // Set by the first pick: the page opens with the selection in place.
    property bool sliding: false
    readonly property int selectedIndex: detail.tabs.findIndex(tab => tab.title === detail.tab)
    readonly property Item selectedTab: repeater.count > 0 && selectedIndex >= 0 ? repeater.itemAt(selectedIndex) : null

    implicitWidth: tabs.implicitWidth + 8
    implicitHeight: tabs.implicitHeight + 8
    radius: 12
    color: Theme.surface
    border.color: Theme.border

    Item {
        id: selection
        objectName: "selection"
        visible: bar.selectedTab !== null
        x: tabs.x + (bar.selectedTab ? bar.selectedTab.x : 0)
        y: tabs.y
        width: bar.selectedTab ? bar.selectedTab.width : 0
        height: 30
        Behavior on x { enabled: bar.sliding && !Theme.reduceMotion; NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
        Behavior on width { enabled: bar.sliding && !Theme.reduceMotion; NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }

        SoftShadow {
            anchors.fill: parent
            anchors.margins: -spill
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
            blur: 8
            offsetY: 2
            cornerRadius: 9
        }
        Rectangle {
            anchors.fill: parent
            radius: 9
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.accent }
                GradientStop { position: 1; color: Theme.accentEnd }
            }
        }
    }

    Row {
        id: tabs
        x: 4
        y: 4
        spacing: 2
        Repeater {
            id: repeater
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
                TapHandler {
                    onTapped: {
                        bar.sliding = true
                        bar.detail.tab = tab.modelData.title
                    }
                }
            }
        }
    }
}
