import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// A button drawn as its title alone, in the accent colour.
Button {
    id: button
    focusPolicy: Qt.NoFocus
    padding: 2
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.accent
        opacity: button.down ? 0.6 : 1
    }
    background: null
}
