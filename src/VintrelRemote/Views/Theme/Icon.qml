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
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        sourceSize: Qt.size(Math.ceil(icon.size * 2), Math.ceil(icon.size * 2))
        smooth: true
        source: "image://vintrelicon/" + icon.name + "/" + icon.color.toString().slice(1, 7)
                + (icon.painted ? "/" + icon.endColor.toString().slice(1, 7) : "")
    }
}
