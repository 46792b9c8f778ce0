import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// One numbered step of getting started, its text wrapping inside the card.
Card {
    id: step
    objectName: "gettingStartedStep"
    required property string number
    required property string title
    required property string text
    padding: 16

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Rectangle {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            radius: 11
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.accent }
                GradientStop { position: 1; color: Theme.accentEnd }
            }
            Text {
                anchors.centerIn: parent
                text: step.number
                font.pixelSize: 12
                font.weight: Font.Bold
                color: Theme.onAccent
            }
        }
        Text {
            objectName: "stepTitle"
            Layout.fillWidth: true
            text: step.title
            textFormat: Text.PlainText
            font.pointSize: Theme.points(13.5)
            font.weight: Font.DemiBold
            color: Theme.label
        }
        Text {
            objectName: "stepText"
            Layout.fillWidth: true
            text: step.text
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pointSize: Theme.points(12.5)
            color: Theme.textSecondary
        }
    }
}
