import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A label and a selectable value; long values wrap, aligned to the trailing
// edge. An optional dot stands before the value.
RowLayout {
    id: row
    required property string label
    required property string value
    property bool mono: false
    property color dot: "transparent"
    spacing: 10
    Layout.fillWidth: true

    // A long label (a model's name) wraps in what the value leaves it; a
    // short one keeps its line.
    Text {
        Layout.fillWidth: true
        // Whole points: a layout that rounds a fraction down elides a name that fits.
        Layout.preferredWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Layout.minimumWidth: Math.min(Math.ceil(implicitWidth), 140)
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        Layout.alignment: Qt.AlignTop
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.textSecondary
    }
    TextEdit {
        id: valueText
        objectName: "value"
        Layout.fillWidth: true
        // A short value keeps its line whatever the label's length.
        Layout.minimumWidth: Math.min(Math.ceil(implicitWidth), 160)
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        // At least 12 points from the label, and room for the dot.
        Layout.leftMargin: 12 + (row.dot.a > 0 ? 17 : 0)
        readOnly: true
        selectByMouse: true
        text: row.value
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignRight
        font.family: row.mono ? "monospace" : Qt.application.font.family
        font.pixelSize: row.mono ? 12 : 13
        color: Theme.label
        selectionColor: Theme.selection
        selectedTextColor: Theme.label

        Rectangle {
            objectName: "dot"
            visible: row.dot.a > 0
            x: valueText.width - valueText.contentWidth - 17
            y: (valueText.font.pixelSize * 1.2 - height) / 2
            width: 7
            height: 7
            radius: 3.5
            color: row.dot
        }
    }
}
