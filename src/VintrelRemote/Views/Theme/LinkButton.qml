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
    FocusRing { shown: link.visualFocus; cornerRadius: 4 }
}
