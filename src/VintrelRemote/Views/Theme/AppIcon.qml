import QtQuick

// The application's own icon, the drawing the desktop shows for the console.
Image {
    property real size: 76
    width: size
    height: size
    source: "qrc:/qt/qml/VintrelRemote/Theme/com.vintrel.remote.svg"
    // Drawn at twice the size so it stays sharp on a high-density screen.
    sourceSize: Qt.size(Math.ceil(size * 2), Math.ceil(size * 2))
    smooth: true
    Accessible.ignored: true
}
