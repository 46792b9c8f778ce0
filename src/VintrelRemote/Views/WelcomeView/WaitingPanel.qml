import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.WelcomeView

// Shown while the sign-in continues in the browser, on frosted glass over
// the backdrop.
Item {
    id: panel
    required property WelcomeModel model
    required property WelcomeBackdrop backdrop

    implicitHeight: column.implicitHeight + 40

    FrostedPanel {
        anchors.fill: parent
        backdrop: panel.backdrop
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
        x: 20
        y: 20
        width: panel.width - 40
        spacing: 10
        Spinner { Layout.alignment: Qt.AlignHCenter }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Continue in your browser"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.label
        }
        Text {
            Layout.fillWidth: true
            text: "Create your account or sign in there, then press Connect. Vintrel Remote opens again by itself."
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            color: Theme.textSecondary
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            SecondaryButton {
                objectName: "openAgainButton"
                text: "Open the Page Again"
                onClicked: panel.model.openPageAgain()
            }
            SecondaryButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: panel.model.cancel()
            }
        }
    }
}
