import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// The filled call to action: onAccent text on the accent gradient, or white
// on the critical colour when the action destroys something. No hover look;
// pressed and disabled show in the opacity alone.
Button {
    id: button
    property bool destructive: false

    font.pixelSize: 13
    font.weight: Font.DemiBold
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    opacity: Indicators.buttonOpacity(true, enabled, down)
    // Only for a help text: the look never follows the pointer.
    hoverEnabled: ToolTip.text !== ""

    contentItem: ButtonLabel {
        text: button.text
        symbol: button.icon.name
        font: button.font
        color: button.destructive ? "white" : Theme.onAccent
    }
    background: Rectangle {
        radius: 8
        color: Theme.critical
        gradient: button.destructive ? null : accentGradient
        Gradient {
            id: accentGradient
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.accent }
            GradientStop { position: 1; color: Theme.accentEnd }
        }
    }
    FocusRing { shown: button.visualFocus; cornerRadius: 8 }
}
