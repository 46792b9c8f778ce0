import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One feature card of the welcome screen.
Rectangle {
    id: point
    required property string icon
    required property string title
    required property string text

    implicitHeight: column.implicitHeight + 36
    radius: 16
    color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.74)
    border.color: Theme.border
    border.width: 1

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: point.width - 36
        spacing: 8
        Icon {
            name: point.icon
            size: 17
            color: Theme.accent
            endColor: Theme.accentEnd
        }
        Text {
            text: point.title
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.label
        }
        Text {
            Layout.fillWidth: true
            text: point.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.textSecondary
        }
    }
}
