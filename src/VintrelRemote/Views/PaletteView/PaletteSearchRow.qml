import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// The palette's search field with its icon and the "esc" hint. The arrow
// keys move the highlight and never reach the field.
Item {
    id: row
    property alias text: field.text
    signal up()
    signal down()
    signal accepted()
    signal dismissed()

    // Room for the prompt whole.
    implicitWidth: 16 + glass.width + 10 + Math.ceil(field.implicitWidth) + 10 + hint.width + 16
    implicitHeight: 16 + Math.max(field.implicitHeight, 20) + 16

    Icon {
        id: glass
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        size: 15
        color: Theme.textSecondary
    }
    TextField {
        id: field
        objectName: "paletteField"
        anchors.left: glass.right
        anchors.leftMargin: 10
        anchors.right: hint.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        background: null
        padding: 0
        font.pixelSize: 16
        color: Theme.label
        placeholderText: "Search Macs, groups, screens and Vesks — or try cpu>80, port:3000, group:home"
        placeholderTextColor: Theme.textTertiary
        selectionColor: Theme.selection
        selectedTextColor: Theme.label
        focus: true
        Component.onCompleted: forceActiveFocus()
        Keys.onUpPressed: event => { row.up(); event.accepted = true }
        Keys.onDownPressed: event => { row.down(); event.accepted = true }
        Keys.onReturnPressed: event => { row.accepted(); event.accepted = true }
        Keys.onEnterPressed: event => { row.accepted(); event.accepted = true }
        Keys.onEscapePressed: event => { row.dismissed(); event.accepted = true }
    }
    Rectangle {
        id: hint
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: hintText.implicitWidth + 12
        height: hintText.implicitHeight + 4
        radius: 4
        color: "transparent"
        border.color: Theme.border
        border.width: 1
        Text {
            id: hintText
            anchors.centerIn: parent
            text: "esc"
            font.pointSize: Theme.points(10.5)
            font.weight: Font.Medium
            color: Theme.textTertiary
        }
    }
}
