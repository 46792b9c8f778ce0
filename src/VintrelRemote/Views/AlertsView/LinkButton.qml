import QtQuick
import VintrelRemote.Theme

// A plain text button in the accent colour.
Text {
    id: link
    signal clicked()
    font.pixelSize: 12
    font.weight: Font.Medium
    color: Theme.accent
    TapHandler { onTapped: link.clicked() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
