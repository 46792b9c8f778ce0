import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// The dot of a Mac's connection status; its help text says the status and,
// when online, the route. It always takes twice its size, so rows line up.
Item {
    id: dot
    // "offline", "connecting" or "online"
    required property string kind
    property string reason
    // "localNetwork", "relay" or empty while unknown
    property string route
    property real size: 6

    readonly property var look: Indicators.statusDot(kind, reason, route)
    width: 2 * size
    height: 2 * size
    Accessible.name: look.text
    ToolTip.visible: hover.hovered
    ToolTip.text: look.text

    Rectangle {
        objectName: "halo"
        visible: dot.look.halo
        anchors.centerIn: parent
        width: 2 * dot.size
        height: width
        radius: width / 2
        color: Qt.rgba(Theme.good.r, Theme.good.g, Theme.good.b, 0.25)
    }
    Rectangle {
        anchors.centerIn: parent
        width: dot.size
        height: width
        radius: width / 2
        color: Theme[dot.look.role]
    }
    HoverHandler { id: hover }
}
