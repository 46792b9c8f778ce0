import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// A secondary button whose help text shows under the pointer even while it
// is disabled: the reason it cannot be used is the point of the help.
Item {
    id: tip
    property alias text: button.text
    property string help
    property bool usable: true
    property bool destructive: false
    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    SecondaryButton {
        id: button
        objectName: "button"
        anchors.fill: parent
        enabled: tip.usable
        destructive: tip.destructive
        onClicked: tip.clicked()
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && tip.help !== ""
    ToolTip.text: tip.help
    ToolTip.delay: 600
}
