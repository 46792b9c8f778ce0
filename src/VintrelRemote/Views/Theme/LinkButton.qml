import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// A borderless button that reads as a link: reached with Tab, pressed with
// Space or Return like any button. Return stays here rather than reaching the
// screen's default action (on the welcome screen, a sign-in).
AbstractButton {
    id: link

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 2
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: Text {
        text: link.text
        font.pixelSize: 12
        font.weight: Font.Medium
        font.underline: link.hovered
        color: Theme.accent
        opacity: link.down ? 0.7 : 1
    }
    background: Rectangle {
        radius: 4
        color: "transparent"
        border.width: link.visualFocus ? 2 : 0
        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
    }
}
