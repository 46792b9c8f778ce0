import QtQuick
import VintrelRemote.Theme

// The question before an image is deleted, open while the host has one
// waiting; any way it closes clears it.
ConfirmSheet {
    id: confirmation
    required property QtObject host
    readonly property var dialog: host.deleteDialog

    objectName: "imageConfirmation"
    icon: "trash"
    title: dialog.title ?? ""
    message: dialog.message ?? ""
    confirmTitle: "Delete"
    destructive: true
    Connections {
        target: confirmation.host
        function onDeletingChanged() { confirmation.host.deleting ? confirmation.open() : confirmation.close() }
    }
    onConfirmed: host.confirmDelete()
    onClosed: host.cancelDelete()
}
