import QtQuick
import VintrelRemote.Theme
import VintrelRemote.RootView

// A sheet presented from the console model's state: it opens while `shown`
// holds and closes when it stops; closing it otherwise (Escape, its own
// buttons) writes the state back through RootModel.dismiss.
Sheet {
    id: presented
    required property RootModel root
    // The state it is bound to (see RootModel.dismiss).
    required property string sheet
    property bool shown: false

    // Follows its state once the window is there to hold it.
    function follow() {
        if (shown && !visible) open()
        else if (!shown && visible) close()
    }
    onShownChanged: Qt.callLater(follow)
    Component.onCompleted: Qt.callLater(follow)
    onClosed: if (shown) root.dismiss(sheet)
}
