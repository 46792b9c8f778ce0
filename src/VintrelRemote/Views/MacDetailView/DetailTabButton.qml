import QtQuick
import VintrelRemote.Theme

// One tab of the page's tab bar: its symbol and title, lit under the
// pointer and reached with Tab; the bar draws the selection it sits on
// when chosen.
Item {
    id: tab
    required property var modelData
    property bool selected: false
    signal picked()

    objectName: "tab" + modelData.title
    width: label.implicitWidth + 28
    height: 30
    Accessible.role: Accessible.PageTab
    Accessible.name: modelData.title
    Accessible.selected: selected

    Rectangle {
        anchors.fill: parent
        radius: 9
        visible: !tab.selected && hover.hovered
        color: Theme.hover
    }
    Row {
        id: label
        anchors.centerIn: parent
        spacing: 7
        readonly property color ink: tab.selected ? Theme.onAccent : hover.hovered ? Theme.label : Theme.textSecondary
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: tab.modelData.symbol
            size: 13
            color: label.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tab.modelData.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: tab.selected ? Font.DemiBold : Font.Medium
            color: label.ink
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: tab.picked() }
    TabStop {
        cornerRadius: 9
        onPressed: tab.picked()
    }
}
