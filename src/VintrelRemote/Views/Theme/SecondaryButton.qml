import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// The quiet button: text on the surface colour inside a 1-point border, the
// hover colour while pressed, critical text when the action destroys
// something; `compact` is the small size used inside lists and sheets.
Button {
    id: button
    property bool destructive: false
    property bool compact: false

    font.pixelSize: compact ? 12 : 13
    font.weight: Font.Medium
    leftPadding: compact ? 9 : 12
    rightPadding: compact ? 9 : 12
    topPadding: compact ? 4 : 6
    bottomPadding: compact ? 4 : 6
    opacity: Indicators.buttonOpacity(false, enabled, down)
    // Only for a help text: the look never follows the pointer.
    hoverEnabled: ToolTip.text !== ""

    contentItem: ButtonLabel {
        text: button.text
        symbol: button.icon.name
        font: button.font
        color: button.destructive ? Theme.critical : Theme.label
    }
    background: Rectangle {
        radius: button.compact ? 7 : 8
        color: button.down ? Theme.hover : Theme.surface
        border.color: Theme.border
        border.width: 1
    }
    FocusRing { shown: button.visualFocus; cornerRadius: button.compact ? 7 : 8 }
}
