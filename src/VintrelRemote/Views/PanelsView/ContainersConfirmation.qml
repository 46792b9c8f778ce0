import QtQuick
import VintrelRemote.Theme

// The question before a container is stopped, restarted or removed, open
// while the host has an action waiting; any way it closes clears it.
ConfirmSheet {
    id: confirmation
    required property QtObject host
    readonly property var dialog: host.dialog

    objectName: "containerConfirmation"
    icon: dialog.icon ?? "shippingbox"
    title: dialog.title ?? ""
    message: dialog.message ?? ""
    confirmTitle: dialog.confirm ?? ""
    destructive: dialog.destructive ?? false
    Connections {
        target: confirmation.host
        function onConfirmingChanged() { confirmation.host.confirming ? confirmation.open() : confirmation.close() }
    }
    onConfirmed: host.confirm()
    onClosed: host.cancel()
}
