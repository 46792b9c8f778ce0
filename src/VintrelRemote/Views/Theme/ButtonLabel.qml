import QtQuick
import VintrelRemote.Theme

// A button's label: its symbol, when it has one, before the text, both in
// the text's colour, centred in whatever width the button takes; a title
// longer than that room is cut short.
Item {
    id: label
    required property string text
    required property string symbol
    required property font font
    required property color color

    // From the natural sizes, never the cut one, so a button sized from its
    // label does not shrink with every cut; in whole points, as a layout that
    // rounds a fraction down would cut a title that fits.
    implicitWidth: Math.ceil((symbol !== "" ? symbolIcon.width + row.spacing : 0) + title.implicitWidth)
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Icon {
            id: symbolIcon
            objectName: "buttonSymbol"
            visible: label.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: label.symbol !== "" ? label.symbol : "plus"
            size: label.font.pixelSize
            color: label.color
        }
        Text {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, label.width - (label.symbol !== "" ? symbolIcon.width + row.spacing : 0)))
            text: label.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: label.font
            color: label.color
        }
    }
}
