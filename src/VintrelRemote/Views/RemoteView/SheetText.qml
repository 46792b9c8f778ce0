import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A sentence of a sheet, wrapping onto as many lines as it needs: in the body
// font, or dimmed in the caption font.
Text {
    property bool caption: false
    Layout.fillWidth: true
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: caption ? 11 : 13
    color: caption ? Theme.textSecondary : Theme.label
}
