import QtQuick
import VintrelRemote.Theme

// Makes a clickable part of a page a button for the keyboard too: Tab
// reaches it, Space and Return press it, and the focus ring shows it. It
// covers what holds it; the pointer goes on to that as before.
Item {
    id: stop
    objectName: "tabStop"
    // False while what holds it does nothing on a click.
    property bool active: true
    property real cornerRadius: 8
    signal pressed()

    anchors.fill: parent
    enabled: active
    activeFocusOnTab: true

    function press(event) {
        event.accepted = true
        if (!event.isAutoRepeat) stop.pressed()
    }
    Keys.onSpacePressed: event => press(event)
    Keys.onReturnPressed: event => press(event)
    Keys.onEnterPressed: event => press(event)

    FocusRing {
        shown: stop.activeFocus
        cornerRadius: stop.cornerRadius
    }
}
