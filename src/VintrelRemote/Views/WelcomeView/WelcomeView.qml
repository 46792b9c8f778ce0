import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.WelcomeView

// The first screen while signed out: a few lines about the product, the
// buttons that start the browser sign-in, and the two feature cards, over the
// animated backdrop. Its look follows the model alone.
Item {
    id: welcome
    required property WelcomeModel model

    focus: true
    Keys.onReturnPressed: welcome.model.pressReturn()
    Keys.onEnterPressed: welcome.model.pressReturn()

    WelcomeBackdrop {
        id: backdropLayer
        objectName: "backdrop"
        anchors.fill: parent
        dark: Theme.dark
        colorTheme: Theme.colorTheme
        // It keeps moving while the window is merely inactive (the user signs
        // in through the browser meanwhile); hidden, it stops by itself.
        running: !Theme.reduceMotion
        Accessible.ignored: true
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 112
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: backdropLayer.coveringMoved()
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            x: 40
            y: 56
            width: scroller.width - 80
            spacing: 30

            WelcomeHero { Layout.fillWidth: true; Layout.alignment: Qt.AlignHCenter }

            ColumnLayout {
                objectName: "actions"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(420, column.width)
                Layout.maximumWidth: 420
                spacing: 12

                WaitingPanel {
                    objectName: "waitingPanel"
                    visible: welcome.model.form === "waiting"
                    Layout.fillWidth: true
                    model: welcome.model
                    backdrop: backdropLayer
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    visible: welcome.model.showsButtons
                    enabled: welcome.model.buttonsEnabled
                    spacing: 10
                    Item {
                        implicitWidth: createButton.implicitWidth
                        implicitHeight: createButton.implicitHeight
                        SoftShadow {
                            anchors.fill: parent
                            anchors.margins: -spill
                            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
                            blur: 14
                            offsetY: 6
                            cornerRadius: 8
                            opacity: createButton.opacity
                        }
                        PrimaryButton {
                            id: createButton
                            objectName: "createAccountButton"
                            text: "Create an Account"
                            topPadding: 11
                            bottomPadding: 11
                            implicitWidth: Math.max(170, implicitContentWidth) + leftPadding + rightPadding
                            onClicked: welcome.model.createAccount()
                        }
                    }
                    SecondaryButton {
                        objectName: "signInButton"
                        text: "Sign In"
                        topPadding: 10
                        bottomPadding: 10
                        implicitWidth: Math.max(120, implicitContentWidth) + leftPadding + rightPadding
                        onClicked: welcome.model.signIn()
                    }
                }
                Spinner {
                    objectName: "busyIndicator"
                    Layout.alignment: Qt.AlignHCenter
                    visible: welcome.model.showsProgress
                }
                RowLayout {
                    objectName: "problem"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: 420
                    visible: welcome.model.showsProblem
                    spacing: 6
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 1
                        name: "exclamationmark.triangle.fill"
                        size: 12
                        color: Theme.critical
                    }
                    Text {
                        Layout.maximumWidth: 400
                        text: welcome.model.problem
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 12
                        color: Theme.critical
                    }
                }
                Text {
                    objectName: "hint"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: 420
                    visible: welcome.model.showsHints
                    text: "Your account opens in your browser. Sign in with a passkey or an emailed code."
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 12
                    color: Theme.textTertiary
                }
                LinkButton {
                    objectName: "reportLink"
                    Layout.alignment: Qt.AlignHCenter
                    visible: welcome.model.showsHints
                    text: "Trouble signing in? Report an issue"
                    onClicked: welcome.model.reportIssue()
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(780, column.width)
                Layout.maximumWidth: 780
                spacing: 14
                WelcomePoint {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    backdrop: backdropLayer
                    icon: "gauge.with.dots.needle.33percent"
                    title: "Live, every second"
                    text: "CPU, memory, disks and network for each Mac, with 30 days of history, alerts and remote Vesks."
                }
                WelcomePoint {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    backdrop: backdropLayer
                    icon: "lock.shield"
                    title: "Private by design"
                    text: "Your Macs talk to this app end-to-end encrypted. Vintrel's servers cannot read what they send."
                }
            }
        }
    }
}
