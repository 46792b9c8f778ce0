import QtQuick
import VintrelRemote.Theme
import VintrelRemote.MacsView

// Asks before a group goes; closing it in any way clears the request.
ConfirmSheet {
    id: confirm
    required property QtObject console

    GroupSheetModel { id: model; console: confirm.console }

    icon: "trash"
    title: model.deleteTitle
    message: model.deleteMessage
    confirmTitle: "Delete Group"
    destructive: true
    onConfirmed: model.confirmDelete()
    onClosed: model.closeDelete()

    function follow() {
        if (model.deleting && !visible) open()
        else if (!model.deleting && visible) close()
    }
    Connections { target: model; function onDeletingChanged() { Qt.callLater(confirm.follow) } }
    Component.onCompleted: Qt.callLater(follow)
}
