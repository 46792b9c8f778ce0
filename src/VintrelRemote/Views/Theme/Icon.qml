import QtQuick
import VintrelRemote.Theme

// One of our own symbol icons, in one colour or, with `endColor` set, painted
// with a leading-to-trailing gradient.
Image {
    id: icon
    required property string name
    property real size: 16
    property color color: Theme.textSecondary
    property color endColor: "transparent"

    readonly property bool painted: endColor.a > 0
    width: size
    height: size
    sourceSize: Qt.size(Math.ceil(size * 2), Math.ceil(size * 2))
    smooth: true
    source: "image://vintrelicon/" + name + "/" + icon.color.toString().slice(1, 7)
            + (painted ? "/" + icon.endColor.toString().slice(1, 7) : "")
    Accessible.ignored: true
}
