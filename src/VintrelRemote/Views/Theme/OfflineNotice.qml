import QtQuick
import VintrelRemote.Theme

// What a tab shows for an offline Mac without readings: why, and a button
// that tries again at once (or ends the user's disconnection).
Item {
    id: notice
    // {icon, title, message, action}, decided for the session.
    required property var look
    signal pressed()
    implicitHeight: state.implicitHeight + 40

    EmptyState {
        id: state
        y: 40
        width: parent.width
        icon: notice.look.icon ?? "wifi.slash"
        title: notice.look.title ?? ""
        message: notice.look.message ?? ""
        PrimaryButton {
            objectName: "noticeButton"
            text: notice.look.action ?? ""
            onClicked: notice.pressed()
        }
    }
}
