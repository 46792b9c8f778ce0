import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.SettingsView

// Which program opens SSH logins.
SettingsSection {
    id: card
    required property SettingsModel model
    title: "SSH"
    subtitle: "Open SSH from a Mac's page, its right-click menu or Ctrl+K"
    icon: "terminal.fill"

    SettingsRow {
        icon: "macwindow"
        title: "Open SSH in"
        subtitle: "Vintrel finds the Mac on your network or VPN and opens ssh user@address here. Your SSH keys and passwords stay with SSH."
        MenuPicker {
            objectName: "sshMenu"
            entries: card.model.sshTitles
            currentIndex: card.model.sshIndex
            onChosen: index => card.model.chooseSSH(index)
        }
    }
}
