import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.WelcomeView

// Shown while the sign-in continues in the browser.
Rectangle {
    id: panel
    required property WelcomeModel model

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.74)
    border.color: Theme.border
    border.width: 1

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
