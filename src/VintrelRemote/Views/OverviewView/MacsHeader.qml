import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// "MACS" over the cards, with the way to the Macs list at the right.
RowLayout {
    id: header
    required property string title
    required property string action
    signal viewAsList()

    Eyebrow { text: header.title }
    Item { Layout.fillWidth: true }
    Text {
        objectName: "viewAsList"
        text: header.action
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.accent
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: header.viewAsList()
        TapHandler { onTapped: header.viewAsList() }
        TabStop {
            cornerRadius: 4
            onPressed: header.viewAsList()
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
