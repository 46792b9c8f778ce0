import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.RootView

// A sheet presented from the console model's state. Closing it, by Escape or
// its button, writes the state back; the sheets still to come show their
// title here.
Sheet {
    id: placeholder
    required property RootModel root
    // The state it is bound to (see RootModel.dismiss).
    required property string sheet
    required property string icon
    property string titleKey: sheet
    property string subtitle
    property bool shown: false

    readonly property string title: root.sheetTitle(titleKey)

    // Follows its state once the window is there to hold it.
    function follow() {
        if (shown && !visible) open()
        else if (!shown && visible) close()
    }
    onShownChanged: Qt.callLater(follow)
    Component.onCompleted: Qt.callLater(follow)
    onClosed: if (shown) root.dismiss(sheet)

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
