import QtQuick
import VintrelRemote.Theme

// A figure that rolls to its new value: the new text comes up from below
// over 0.35 s, eased out. Giving the same value again does nothing.
Text {
    id: number
    required property string value
    text: value
    textFormat: Text.PlainText

    onValueChanged: if (!Theme.reduceMotion) roll.restart()
    transform: Translate { id: shift }

    ParallelAnimation {
        id: roll
        NumberAnimation { target: shift; property: "y"; from: number.font.pixelSize * 0.6; to: 0; duration: 350; easing.type: Easing.OutCubic }
        NumberAnimation { target: number; property: "opacity"; from: 0.2; to: 1; duration: 350; easing.type: Easing.OutCubic }
    }
}
