import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// The title of one section of cards: a folder and the group's name (a way
// to the group on the Macs page), or a tray and "Ungrouped", then how many
// of its Macs are online.
Row {
    id: group
    objectName: "groupTitle"
    required property string title
    required property string detail
    required property bool hasAction
    property string help
    signal showGroup()
    spacing: 8

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: group.hasAction ? "folder" : "tray"
        size: 11.5
        color: Theme.textSecondary
    }
    Text {
        objectName: "groupName"
        anchors.verticalCenter: parent.verticalCenter
        text: group.title
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.label
        Accessible.role: group.hasAction ? Accessible.Button : Accessible.StaticText
        Accessible.name: text
        Accessible.onPressAction: if (group.hasAction) group.showGroup()
        TapHandler {
            enabled: group.hasAction
            onTapped: group.showGroup()
        }
        TabStop {
            active: group.hasAction
            cornerRadius: 4
            onPressed: group.showGroup()
        }
        HoverHandler { id: hover; enabled: group.hasAction }
        ToolTip.visible: hover.hovered
        ToolTip.text: group.help
    }
    Text {
        objectName: "groupCount"
        anchors.verticalCenter: parent.verticalCenter
        text: group.detail
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textSecondary
    }
}
