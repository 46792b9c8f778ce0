import QtQuick
import VintrelRemote.Theme

// A small progress indicator: eight fading bars turning while shown, a bar
// at a time. With motion reduced it stands still but stays visible.
Item {
    id: spinner
    property real size: 18
    property color color: Theme.textSecondary

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Indicator
    Accessible.name: "In progress"

    Item {
        id: wheel
        anchors.fill: parent
        Repeater {
            model: 8
            Rectangle {
                required property int index
                x: spinner.size / 2 - width / 2
                y: 0
                width: spinner.size * 0.13
                height: spinner.size * 0.3
                radius: width / 2
                color: spinner.color
                opacity: 1 - index * 0.11
                transform: Rotation { origin.x: width / 2; origin.y: spinner.size / 2; angle: -index * 45 }
            }
        }
        // A bar at a time, as such wheels turn, on the window's frame clock:
        // the window draws the wheel a few times a second, not at every
        // frame it could.
        FrameTicks {
            objectName: "turn"
            running: !Theme.reduceMotion
            onTicked: wheel.rotation = Indicators.spinnerAngle()
        }
    }
}
