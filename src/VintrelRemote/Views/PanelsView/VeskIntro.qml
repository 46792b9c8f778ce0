import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The chosen panel's name and the question it answers, on one line.
RowLayout {
    required property string name
    required property string question
    Layout.fillWidth: true
    spacing: 10
    Text { text: parent.name; font.pixelSize: 20; font.weight: Font.DemiBold; color: Theme.label }
    Text {
        Layout.fillWidth: true
        text: parent.question
        font.pixelSize: 13
        color: Theme.textSecondary
        elide: Text.ElideRight
    }
}
