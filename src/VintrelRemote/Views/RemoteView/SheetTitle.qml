import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A sheet's header: its symbol beside its title, 17 points, semibold.
RowLayout {
    id: header
    required property string icon
    required property string text
    spacing: 8
    Icon { name: header.icon; size: 17; color: Theme.label }
    Text {
        objectName: "sheetTitle"
        Layout.fillWidth: true
        text: header.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Theme.label
    }
}
