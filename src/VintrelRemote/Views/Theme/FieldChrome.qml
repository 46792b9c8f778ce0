import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// A single-line text field in the console's look: 13-point text in an
// 8-point rounded box on the surface colour with a 1-point border.
TextField {
    id: field
    font.pixelSize: 13
    leftPadding: 10
    rightPadding: 10
    topPadding: 7
    bottomPadding: 7
    color: Theme.label
    placeholderTextColor: Theme.textTertiary
    selectionColor: Theme.selection
    selectedTextColor: Theme.label
    background: Rectangle {
        radius: 8
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
    }
    FocusRing { shown: field.activeFocus; cornerRadius: 8 }
}
