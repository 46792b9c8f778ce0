import QtQuick
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The one row of panel chips. Where chips lie beyond an edge, the row fades
// out there; a vertical wheel scrolls it sideways, as a mouse has no other.
Item {
    id: strip
    required property var chips
    required property string chosen
    signal chose(string key)

    ListView {
        id: list
        objectName: "chipRow"
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 6
        leftMargin: 16
        rightMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: strip.chips
        delegate: PanelChip {
            required property var modelData
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            key: modelData.key
            symbol: modelData.symbol
            selected: strip.chosen === modelData.key
            onClicked: strip.chose(modelData.key)
        }

        WheelHandler {
            orientation: Qt.Vertical
            enabled: !(list.atXBeginning && list.atXEnd)
            onWheel: event => {
                const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 60
                const least = list.originX - list.leftMargin
                const most = Math.max(least, list.originX + list.contentWidth + list.rightMargin - list.width)
                list.contentX = Math.min(most, Math.max(least, list.contentX - step))
            }
        }
    }

    component EdgeFade: Rectangle {
        required property bool shown
        required property bool leading
        readonly property color clear: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0)
        width: 40
        height: strip.height
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !Theme.reduceMotion; NumberAnimation { duration: 150 } }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: leading ? Theme.background : clear }
            GradientStop { position: 1; color: leading ? clear : Theme.background }
        }
    }
    EdgeFade {
        objectName: "leadingFade"
        leading: true
        shown: !list.atXBeginning
    }
    EdgeFade {
        objectName: "trailingFade"
        x: strip.width - width
        leading: false
        shown: !list.atXEnd
    }
}
