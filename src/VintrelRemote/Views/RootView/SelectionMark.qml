import QtQuick
import VintrelRemote.Theme

// The sidebar's one selection mark. It sits under the selected row wherever
// that row is (the scrolling list or the commands below it), follows the list
// as it scrolls, and travels from the old row to the new one on a spring
// when the selection moves. Lives in `space`, which spans the list's top to
// the sidebar's bottom; `viewportHeight` is the list's visible height.
Item {
    id: mark
    required property Item space
    required property real viewportHeight
    // Anything whose change moves the row without moving the mark's target:
    // scrolling, resizing, a row coming or going above.
    property var watched
    property Item target: null
    property real travel: 0

    readonly property bool hasTarget: target !== null && target.selected === true
    readonly property point anchor: {
        mark.watched
        if (target === null) return Qt.point(0, 0)
        target.x; target.y; target.width; target.height
        return target.mapToItem(space, 0, 0)
    }
    // A row of the list scrolled out of sight takes its mark along.
    readonly property bool inSight: target !== null && anchor.y + height > 0
                                    && (anchor.y < viewportHeight || target.ListView.view === null)

    // The old row may have let go of its selection already; the mark still
    // stands where it was and sets off from there.
    function follow(row) {
        const from = target !== null ? y : NaN
        target = row
        travel = isNaN(from) ? 0 : from - anchor.y
        spring.restart()
    }

    x: anchor.x
    y: anchor.y + travel
    width: hasTarget ? target.width : 0
    height: hasTarget ? target.height : 0
    visible: hasTarget && inSight

    NumberAnimation {
        id: spring
        target: mark
        property: "travel"
        to: 0
        duration: Theme.reduceMotion ? 0 : 380
        easing.type: Easing.OutBack
        easing.overshoot: 0.7
    }

    Rectangle {
        anchors.fill: parent
        radius: 9
        border.width: 1
        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.26) }
            GradientStop { position: 1; color: Qt.rgba(Theme.violet.r, Theme.violet.g, Theme.violet.b, 0.06) }
        }
    }
    SoftShadow {
        anchors.fill: bar
        anchors.margins: -spill
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.9)
        blur: 5
        cornerRadius: 1.5
    }
    Rectangle {
        id: bar
        objectName: "selectionBar"
        x: -10
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: 18
        radius: 1.5
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.accent }
            GradientStop { position: 1; color: Theme.accentEnd }
        }
    }
}
