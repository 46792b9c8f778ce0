import QtQuick
import VintrelRemote.Theme

// The app's own icon and the product's name at the top of the sidebar.
Row {
    id: brand
    property bool collapsed: false
    spacing: 10

    AppIconView {}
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
