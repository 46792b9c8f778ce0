import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// A secondary button whose help text shows under the pointer even while it
// is disabled: the reason it cannot be used is the point of the help. An
// `icon` goes before the title.
Item {
    id: tip
    property string text
    property string icon
    property alias compact: button.compact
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
        text: tip.text
        onClicked: tip.clicked()
        // Without an icon, the button's own centred title; with one, the
        // icon and the title side by side.
        contentItem: Item {
            implicitWidth: tip.icon !== "" ? row.implicitWidth : title.implicitWidth
            implicitHeight: tip.icon !== "" ? row.implicitHeight : title.implicitHeight
            Text {
                id: title
                visible: tip.icon === ""
                anchors.fill: parent
                text: tip.text
                textFormat: Text.PlainText
                font: button.font
                color: tip.destructive ? Theme.critical : Theme.label
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            RowLayout {
                id: row
                visible: tip.icon !== ""
                anchors.fill: parent
                spacing: 5
                Icon {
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
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && tip.help !== ""
    ToolTip.text: tip.help
    ToolTip.delay: 600
}
