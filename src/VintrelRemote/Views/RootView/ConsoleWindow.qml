import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.WelcomeView
import VintrelRemote.RootView

// The app's one window: the menu bar of the root model's commands over the
// root view, which binds their shortcuts.
ApplicationWindow {
    id: window
    required property RootModel root
    required property WelcomeModel welcome

    title: "Vintrel Remote"
    width: 1240
    height: 800
    minimumWidth: 1040
    minimumHeight: 680
    color: Theme.background

    menuBar: AppMenuBar { root: window.root }

    RootView {
        anchors.fill: parent
        root: window.root
        welcome: window.welcome
    }
}
