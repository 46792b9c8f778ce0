import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// What a tab shows for an offline Mac without readings: why, and a button
// that tries again at once (or ends the user's disconnection).
Item {
    id: notice
    // The page's MacDetailModel.
    required property var detail
    implicitHeight: state.implicitHeight + 40

    EmptyState {
        id: state
        y: 40
        width: parent.width
        icon: notice.detail.notice.icon ?? "wifi.slash"
        title: notice.detail.notice.title ?? ""
        message: notice.detail.notice.message ?? ""
        PrimaryButton {
            objectName: "noticeButton"
            text: notice.detail.notice.action ?? ""
            onClicked: notice.detail.connectNow()
        }
    }
}
