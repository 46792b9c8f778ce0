import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A settings card: the icon tile on the accent gradient, the title over the
// subtitle, then the section's own rows.
Card {
    id: section
    required property string title
    property string subtitle
    required property string icon
    default property alias rows: body.data
    padding: 20

    RowLayout {
        Layout.fillWidth: true
        Layout.bottomMargin: 14
        spacing: 12
        Rectangle {
            width: 30
            height: 30
            radius: 8
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.accent }
                GradientStop { position: 1; color: Theme.accentEnd }
            }
            Icon {
                anchors.centerIn: parent
                name: section.icon
                size: 13
                color: Theme.onAccent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "sectionTitle"
                Layout.fillWidth: true
                text: section.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.label
            }
            Text {
                Layout.fillWidth: true
                text: section.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }
    }
    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: 12
    }
}
