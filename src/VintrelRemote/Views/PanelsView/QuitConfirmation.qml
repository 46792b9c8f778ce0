import QtQuick
import VintrelRemote.Theme

// The one question before a process is quit, open while the host has a
// process targeted; any way it closes clears the target.
ConfirmSheet {
    id: confirmation
    required property QtObject host
    readonly property var dialog: host.quitDialog

    objectName: "quitConfirmation"
    icon: "xmark.octagon.fill"
    title: dialog.title ?? ""
    message: dialog.message ?? ""
    confirmTitle: dialog.confirm ?? ""
    destructive: dialog.destructive ?? false
    // Opened and closed from the host's state, never bound: a popup that
    // closes itself would break a binding on its visibility.
    Connections {
        target: confirmation.host
        function onQuitChanged() { confirmation.host.quitting ? confirmation.open() : confirmation.close() }
    }
    onConfirmed: host.confirmQuit()
    onClosed: host.cancelQuit()
}
