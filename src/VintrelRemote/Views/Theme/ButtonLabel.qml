import QtQuick
import VintrelRemote.Theme

// A button's label: its symbol, when it has one, before the text, both in
// the text's colour, centred in whatever width the button takes.
Item {
    id: label
    required property string text
    required property string symbol
    required property font font
    required property color color

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Icon {
            objectName: "buttonSymbol"
            visible: label.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: label.symbol !== "" ? label.symbol : "plus"
            size: label.font.pixelSize
            color: label.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: label.text
            textFormat: Text.PlainText
            font: label.font
            color: label.color
        }
    }
}
