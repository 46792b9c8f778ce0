import QtQuick
import VintrelRemote.Theme

// A tab still to come: its title where its content will stand.
Item {
    id: placeholder
    required property string title
    Text {
        objectName: "tabPlaceholder"
        x: 28
        y: 28
        text: placeholder.title
        textFormat: Text.PlainText
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Theme.textSecondary
    }
}
