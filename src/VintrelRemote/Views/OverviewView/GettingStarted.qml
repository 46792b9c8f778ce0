import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// Before the first Mac: what the console does, the way to add a Mac and the
// three steps that bring one in, side by side in at most 820 points.
ColumnLayout {
    id: start
    objectName: "gettingStarted"
    required property var texts
    required property var steps
    signal addMac()
    spacing: 28

    Item { Layout.preferredHeight: 30 - parent.spacing; Layout.fillWidth: true }
    EmptyState {
        objectName: "startEmptyState"
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        icon: "macmini"
        title: start.texts.startTitle ?? ""
        message: start.texts.startMessage ?? ""
        PrimaryButton {
            objectName: "addMacButton"
            text: start.texts.addMac ?? ""
            onClicked: start.addMac()
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 820
        Layout.preferredWidth: 820
        spacing: 16
        Repeater {
            model: start.steps
            GettingStartedStep {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                number: modelData.number
                title: modelData.title
                text: modelData.text
            }
        }
    }
}
