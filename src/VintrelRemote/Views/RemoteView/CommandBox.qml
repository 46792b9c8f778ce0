import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// The command that was launched, selectable, with a Copy button.
Rectangle {
    id: box
    required property string command
    signal copy()

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: Theme.surface
    border.color: Theme.border
    border.width: 1

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        TextEdit {
            objectName: "commandText"
            Layout.fillWidth: true
            text: box.command
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: 13
            color: Theme.label
            selectionColor: Theme.selection
            selectedTextColor: Theme.label
        }
        BorderlessButton {
            objectName: "copyButton"
            text: "Copy"
            onClicked: box.copy()
        }
    }
}
