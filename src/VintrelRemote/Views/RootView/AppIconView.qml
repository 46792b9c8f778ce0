import QtQuick
import VintrelRemote.Theme

// The app's own icon at the top of the sidebar. The icon is drawn 36 points
// wide over a 28-point slot, so its transparent margin overhangs; the drawn
// mark stands in only where it cannot be shown.
Item {
    width: 28
    height: 28
    AppIcon {
        id: appIcon
        objectName: "brandIcon"
        anchors.centerIn: parent
        size: 36
    }
    Item {
        id: drawnMark
        anchors.fill: parent
        visible: appIcon.status !== Image.Ready
        SoftShadow {
            anchors.fill: parent
            anchors.margins: -spill
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
            blur: 8
            offsetY: 2
            cornerRadius: 8
        }
        Rectangle {
            width: 28
            height: 28
            radius: 8
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.accent }
                GradientStop { position: 1; color: Theme.accentEnd }
            }
            Icon {
                anchors.centerIn: parent
                name: "eye.fill"
                size: 14
                color: Theme.onAccent
            }
        }
    }
}
