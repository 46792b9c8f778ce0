import QtQuick
import VintrelRemote.Theme

// What the tab shows for a Mac that is not online and has no readings yet.
Item {
    id: notice
    required property string title
    required property string message
    required property string button
    required property string icon
    signal pressed()
    EmptyState {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        width: Math.min(parent.width - 40, 420)
        icon: notice.icon
        title: notice.title
        message: notice.message
        PrimaryButton { text: notice.button; onClicked: notice.pressed() }
    }
}
