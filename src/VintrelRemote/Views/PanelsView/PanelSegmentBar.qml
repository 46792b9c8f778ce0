import QtQuick
import VintrelRemote.Theme

// Parts of a whole side by side over the track, 2 points apart; what no part
// covers stays the track's colour.
Rectangle {
    id: bar
    required property var parts   // [{ value, role }]
    required property real total
    required property QtObject rules

    implicitHeight: 14
    radius: 3
    color: Theme.track
    clip: true
    Row {
        spacing: 2
        Repeater {
            model: bar.parts
            Rectangle {
                required property var modelData
                width: bar.rules.segmentWidth(modelData.value, bar.total, bar.width)
                height: bar.height
                radius: 2
                color: Theme.role(modelData.role)
                Behavior on width { NumberAnimation { duration: Theme.reduceMotion ? 0 : 450; easing.type: Easing.OutQuad } }
            }
        }
    }
}
