import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// A compact secondary button with an icon before its title; its help shows
// under the pointer also while it is disabled, when the help is the reason.
Item {
    id: tip
    property string text
    property string icon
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
        compact: true
        enabled: tip.usable
        destructive: tip.destructive
        text: tip.text
        onClicked: tip.clicked()
        contentItem: RowLayout {
            spacing: 5
            Icon {
                visible: tip.icon !== ""
                name: tip.icon !== "" ? tip.icon : "tray"
                size: 11
                color: tip.destructive ? Theme.critical : Theme.label
            }
            Text {
                text: tip.text
                textFormat: Text.PlainText
                font: button.font
                color: tip.destructive ? Theme.critical : Theme.label
            }
        }
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && tip.help !== ""
    ToolTip.text: tip.help
    ToolTip.delay: 600
}
