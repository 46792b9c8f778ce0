import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.WelcomeView

// One feature card of the welcome screen, on frosted glass over the backdrop.
Item {
    id: point
    required property string icon
    required property string title
    required property string text
    required property WelcomeBackdrop backdrop

    implicitHeight: column.implicitHeight + 36

    FrostedPanel {
        anchors.fill: parent
        backdrop: point.backdrop
        tint: Theme.thinMaterial
        radius: 16
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "transparent"
        border.color: Theme.border
        border.width: 1
    }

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
