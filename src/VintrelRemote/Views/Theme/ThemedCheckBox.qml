import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// A checkbox in the theme's colours: an accent box with a check when on.
CheckBox {
    id: box
    font.pixelSize: 13
    spacing: 6
    padding: 0

    indicator: Rectangle {
        x: box.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 15
        height: 15
        radius: 4
        color: box.checked ? Theme.accent : Theme.surface
        border.color: box.checked ? Theme.accent : Theme.border
        border.width: 1
        Icon {
            anchors.centerIn: parent
            visible: box.checked
            name: "checkmark"
            size: 11
            color: Theme.onAccent
        }
        FocusRing { shown: box.visualFocus; cornerRadius: 4 }
    }
    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        textFormat: Text.PlainText
        font: box.font
        color: Theme.label
        verticalAlignment: Text.AlignVCenter
    }
}
