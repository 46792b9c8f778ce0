import QtQuick
import VintrelRemote.Theme

// Where the keyboard's focus is: a ring in the accent colour just outside
// the edge of what holds it, while `shown`. A page scrolled past it is
// scrolled back, since Tab may land on a control out of sight.
Rectangle {
    id: ring
    objectName: "focusRing"
    property bool shown: false
    // The corner radius of what it rings.
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: -3
    visible: shown
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 3
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)

    onShownChanged: if (shown) reveal()

    function reveal() {
        for (let view = ring.parent; view; view = view.parent) {
            if (!(view instanceof Flickable) || view.contentHeight <= view.height) continue
            const top = ring.mapToItem(view.contentItem, 0, 0).y - 8
            const bottom = top + ring.height + 16
            const least = view.originY - view.topMargin
            const most = Math.max(least, view.originY + view.contentHeight + view.bottomMargin - view.height)
            if (top < view.contentY) view.contentY = Math.max(least, top)
            else if (bottom > view.contentY + view.height) view.contentY = Math.min(most, bottom - view.height)
            return
        }
    }
}
