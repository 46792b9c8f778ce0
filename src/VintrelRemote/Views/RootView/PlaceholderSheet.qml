import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.RootView

// A sheet still to come: its title, and a button that closes it.
PresentedSheet {
    id: placeholder
    required property string icon
    property string titleKey: sheet
    property string subtitle

    readonly property string title: root.sheetTitle(titleKey)

    SheetChrome {
        icon: placeholder.icon
        title: placeholder.title
        subtitle: placeholder.subtitle
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            SecondaryButton {
                objectName: "closeButton"
                text: "Close"
                onClicked: placeholder.close()
            }
        }
    }
}
