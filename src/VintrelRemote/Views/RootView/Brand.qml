import QtQuick
import VintrelRemote.Theme

// The drawn app mark and the product's name at the top of the sidebar.
Row {
    id: brand
    property bool collapsed: false
    spacing: 10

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
    Text {
        visible: !brand.collapsed
        anchors.verticalCenter: parent.verticalCenter
        text: "Vintrel Remote"
        font.pixelSize: 17
        font.weight: Font.DemiBold
        font.letterSpacing: -0.2
        color: Theme.label
    }
}
