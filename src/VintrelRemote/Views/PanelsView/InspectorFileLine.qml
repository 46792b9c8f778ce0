import QtQuick
import VintrelRemote.Theme

// One open file: shortened in the middle when too long, and selectable for
// copying. Clicked into, it holds the whole line to select from; left, it
// is shortened again.
TextInput {
    id: field
    required property string line

    objectName: "openFile"
    readOnly: true
    selectByMouse: true
    clip: true
    text: activeFocus ? line : shortened.elidedText
    font.family: "monospace"
    font.pixelSize: 11
    color: Theme.label
    selectionColor: Theme.selection
    selectedTextColor: Theme.label

    TextMetrics {
        id: shortened
        font: field.font
        text: field.line
        elide: Qt.ElideMiddle
        elideWidth: field.width
    }
}
