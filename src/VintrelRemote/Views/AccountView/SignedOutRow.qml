import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AccountView

// Signed out: sign in or create an account in the browser, or wait for it.
SettingsRow {
    id: row
    required property AccountModel model
    icon: "person.crop.circle.badge.plus"
    title: "Create an account or sign in"
    subtitle: model.waiting ? "Continue in your browser, then press Connect there. Vintrel Remote opens again by itself."
                            : "Opens the Vintrel account page in your browser."
    Spinner {
        visible: row.model.waiting
        size: 14
    }
    SecondaryButton {
        objectName: "cancelSignIn"
        visible: row.model.waiting
        text: "Cancel"
        onClicked: row.model.account.cancelWebSignIn()
    }
    SecondaryButton {
        objectName: "signIn"
        visible: !row.model.waiting
        text: "Sign In"
        onClicked: row.model.account.signInOnWeb(false)
    }
    PrimaryButton {
        objectName: "createAccount"
        visible: !row.model.waiting
        text: "Create Account"
        onClicked: row.model.account.signInOnWeb(true)
    }
}
