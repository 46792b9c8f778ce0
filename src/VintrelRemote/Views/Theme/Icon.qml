import QtQuick
import VintrelRemote.Theme

// One of our own symbol icons, `size` points square, in one colour or, with
// `endColor` set, painted with a leading-to-trailing gradient.
Item {
    id: icon
    required property string name
    property real size: 16
    property color color: Theme.textSecondary
    property color endColor: "transparent"

    readonly property bool painted: endColor.a > 0
    // The image is tinted by its colour's RGB alone; a translucent colour
    // (the label colours are) is laid on through the opacity, never read as
    // part of the hex code.
    function hexOf(color) { return Qt.rgba(color.r, color.g, color.b, 1).toString().slice(1, 7) }
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.ceil(icon.size * 2), Math.ceil(icon.size * 2))
        smooth: true
        opacity: icon.color.a
        source: "image://vintrelicon/" + icon.name + "/" + icon.hexOf(icon.color)
                + (icon.painted ? "/" + icon.hexOf(icon.endColor) : "")
    }
}
