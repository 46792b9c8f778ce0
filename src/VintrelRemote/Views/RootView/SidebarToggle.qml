import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.RootView

// The round button across the sidebar's right edge that folds it to a rail.
AbstractButton {
    id: toggle
    required property RootModel root

    width: 22
    height: 22
    hoverEnabled: true
    scale: hovered ? 1.1 : 1
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    onClicked: root.toggleSidebar()
    ToolTip.visible: hovered
    ToolTip.text: root.sidebarToggleTip
    Accessible.name: root.sidebarCollapsed ? "Expand sidebar" : "Collapse sidebar"

    background: Item {
        SoftShadow {
            anchors.fill: parent
            anchors.margins: -spill
            color: toggle.hovered ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35) : Qt.rgba(0, 0, 0, 0.18)
            blur: toggle.hovered ? 6 : 3
            offsetY: 1
            cornerRadius: 11
        }
        Rectangle {
            anchors.fill: parent
            radius: 11
            color: Theme.surfaceAlt
            border.width: 1
            border.color: toggle.hovered ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.6) : Theme.border
        }
    }
    FocusRing { shown: toggle.visualFocus; cornerRadius: 11 }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: "chevron.left"
            size: 9
            rotation: toggle.root.sidebarCollapsed ? 180 : 0
            color: toggle.hovered ? Theme.accent : Theme.textSecondary
        }
    }
}
