import QtQuick
import VintrelRemote.Theme

// A band across one edge of a scrolling list that fades its rows into the
// sidebar, shown while rows lie beyond that edge. `edge` is a tint the
// sidebar's own background carries at that height.
Rectangle {
    id: fade
    property bool shown: false
    property color edge: "transparent"

    height: 22
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 150 } }
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.tint(Theme.sidebar, fade.edge) }
        GradientStop { position: 1; color: Qt.rgba(Theme.sidebar.r, Theme.sidebar.g, Theme.sidebar.b, 0) }
    }
}
