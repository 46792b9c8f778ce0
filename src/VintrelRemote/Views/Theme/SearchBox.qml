import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// The filter field of the list panels and the command palette: every
// keystroke reaches `text` at once; there is nothing to submit and no clear
// button.
Rectangle {
    id: box
    property alias text: field.text
    property alias prompt: field.placeholderText
    // For focus and key handling by the screen that holds it.
    readonly property alias field: field

    implicitWidth: 260
    implicitHeight: 30
    radius: 8
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    FocusRing { shown: field.activeFocus; cornerRadius: 8 }
    Icon {
        id: glass
        name: "magnifyingglass"
        size: 12
        color: Theme.textTertiary
        anchors.left: parent.left
        anchors.leftMargin: 9
        anchors.verticalCenter: parent.verticalCenter
    }
    TextField {
        id: field
        objectName: "searchField"
        anchors.left: glass.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        background: null
        leftPadding: 0
        rightPadding: 0
        topPadding: 4
        bottomPadding: 4
        font.pixelSize: 13
        color: Theme.label
        placeholderTextColor: Theme.textTertiary
        selectionColor: Theme.selection
        selectedTextColor: Theme.label
    }
}
