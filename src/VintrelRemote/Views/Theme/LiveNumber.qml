import QtQuick
import VintrelRemote.Theme

// A figure that rolls to its new value: the new text comes up from below
// over 0.35 s, eased out, in the steps the screen shows. Giving the same
// value again does nothing.
Text {
    id: number
    required property string value
    // How far the roll has come, 1 at rest.
    property real rolled: 1
    text: value
    textFormat: Text.PlainText

    onValueChanged: if (!Theme.reduceMotion) roll.restart()
    transform: Translate { y: Indicators.screenLength((1 - number.rolled) * number.font.pixelSize * 0.6) }
    opacity: Indicators.screenOpacity(0.2 + 0.8 * number.rolled)

    NumberAnimation { id: roll; target: number; property: "rolled"; from: 0; to: 1; duration: 350; easing.type: Easing.OutCubic }
}
