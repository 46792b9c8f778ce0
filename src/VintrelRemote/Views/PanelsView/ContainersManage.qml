import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// "Manage": a borderless menu button with one item per action the container
// offers, in order. Its help shows also while it is disabled.
Item {
    id: manage
    required property var actions   // {key, title}
    property bool usable: true
    property string help
    signal chosen(string key)

    objectName: "manageMenu"
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 26
    opacity: usable ? 1 : 0.4

    Row {
        id: label
        anchors.centerIn: parent
        spacing: 4
        Text { text: "Manage"; font.pixelSize: 12; font.weight: Font.Medium; color: Theme.accent }
        Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.down"; size: 9; color: Theme.accent }
    }
    TapHandler {
        enabled: manage.usable
        onTapped: menu.popup(0, manage.height)
    }
    // An action that starts elsewhere closes the menu: its items would do nothing now.
    onUsableChanged: if (!usable) menu.close()
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && manage.help !== "" && !menu.visible
    ToolTip.text: manage.help
    ToolTip.delay: 600

    Menu {
        id: menu
        objectName: "manageItems"
        Instantiator {
            model: manage.actions
            delegate: MenuItem {
                required property var modelData
                text: modelData.title
                onTriggered: manage.chosen(modelData.key)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
