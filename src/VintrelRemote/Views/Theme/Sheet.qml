import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// A modal sheet over the window, centred, closed by Escape. What it shows is
// its content, usually a SheetChrome.
Popup {
    id: sheet
    default property alias content: holder.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    // The window behind darkens by the theme's measure, never to the
    // style's grey, which lifts a dark window instead of dimming it.
    Overlay.modal: Rectangle {
        objectName: "sheetDimming"
        color: Theme.sheetDimming
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 150 } }
    }
    background: Item {
        SoftShadow {
            anchors.fill: parent
            anchors.margins: -spill
            color: Theme.sheetShadow
            blur: 28
            offsetY: 10
            cornerRadius: 12
        }
        Rectangle {
            anchors.fill: parent
            color: Theme.background
            radius: 12
            border.color: Theme.border
            border.width: 1
        }
    }
    // A sheet taller than the window scrolls inside it, 24 points from its edges.
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight
    contentItem: Flickable {
        id: scroller
        implicitWidth: holder.implicitWidth
        implicitHeight: holder.implicitHeight
        contentWidth: width
        contentHeight: holder.implicitHeight
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        Item {
            id: holder
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        // Drawn over the content, whose own fill would hide the background's
        // edge; it stays where it is while the content scrolls.
        Rectangle {
            parent: scroller
            anchors.fill: parent
            color: "transparent"
            radius: 12
            border.color: Theme.border
            border.width: 1
        }
    }
}
