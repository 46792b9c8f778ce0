import QtQuick
import VintrelRemote.Theme

// The application's icon: the gauge glyph in onAccent on the accent gradient.
Rectangle {
    id: appIcon
    property real size: 76
    width: size
    height: size
    radius: size * 0.23
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Theme.accent }
        GradientStop { position: 1; color: Theme.accentEnd }
    }
    Icon {
        anchors.centerIn: parent
        name: "gauge.with.dots.needle.33percent"
        size: appIcon.size * 0.56
        color: Theme.onAccent
    }
    Accessible.ignored: true
}
