import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A label and a selectable value; long values wrap, aligned to the trailing edge.
RowLayout {
    id: row
    required property string label
    required property string value
    property bool mono: false
    property color dot: "transparent"
    spacing: 10
    Layout.fillWidth: true

    Text {
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        Layout.alignment: Qt.AlignVCenter
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.textSecondary
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
    Rectangle {
        visible: row.dot.a > 0
        width: 7
        height: 7
        radius: 3.5
        color: row.dot
    }
    TextEdit {
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        Layout.maximumWidth: row.width * 0.7
        readOnly: true
        selectByMouse: true
        text: row.value
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignRight
        font.family: row.mono ? "monospace" : font.family
        font.pixelSize: row.mono ? 12 : 13
        color: Theme.label
        selectionColor: Theme.selection
        selectedTextColor: Theme.label
    }
}
