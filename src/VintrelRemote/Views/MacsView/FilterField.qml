import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.MacsView

// The filter of the list: every keystroke is the console's Macs filter.
Rectangle {
    id: filter
    required property QtObject console
    // Wide enough for the whole prompt; the page decides the width.
    implicitWidth: 27 + Math.ceil(prompt.advanceWidth) + 24
    implicitHeight: 30
    height: 30
    radius: 8
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    FocusRing { shown: field.activeFocus; cornerRadius: 8 }
    Icon {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "line.3.horizontal.decrease"
        size: 11
        color: Theme.textTertiary
    }
    TextMetrics {
        id: prompt
        font: field.font
        text: field.placeholderText
    }
    TextField {
        id: field
        objectName: "filterField"
        x: 27
        width: parent.width - 27 - (clear.visible ? 24 : 6)
        anchors.verticalCenter: parent.verticalCenter
        padding: 0
        font.pointSize: Theme.points(12.5)
        color: Theme.label
        placeholderText: "Filter: name, cpu>80, port:3000, group:home"
        placeholderTextColor: Theme.textTertiary
        selectionColor: Theme.selection
        selectedTextColor: Theme.label
        background: null
        text: filter.console.macsFilter
        onTextEdited: filter.console.macsFilter = text
    }
    MouseArea {
        id: clear
        objectName: "clearFilter"
        visible: filter.console.macsFilter !== ""
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        onClicked: filter.console.macsFilter = ""
        Icon { anchors.centerIn: parent; name: "xmark.circle.fill"; size: 13; color: Theme.textTertiary }
    }
}
