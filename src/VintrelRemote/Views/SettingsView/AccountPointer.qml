import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The first card: the way to the account page.
SettingsSection {
    id: card
    required property QtObject root
    title: "Account and settings sync"
    subtitle: "On their own page"
    icon: "person.crop.circle.fill"

    SettingsRow {
        icon: "person.crop.circle"
        tint: Theme.violet
        title: "Your account"
        subtitle: "Sign-in, settings sync and your account's devices"
        SecondaryButton {
            objectName: "openAccount"
            text: "Open Account"
            onClicked: card.root.go("account")
        }
    }
}
