import QtQuick
import VintrelRemote.Theme

// "Live · every second" in a soft green capsule.
Rectangle {
    id: live
    required property string text
    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10
    radius: height / 2
    color: Qt.rgba(Theme.good.r, Theme.good.g, Theme.good.b, 0.08)
    border.color: Qt.rgba(Theme.good.r, Theme.good.g, Theme.good.b, 0.2)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        LiveDot { anchors.verticalCenter: parent.verticalCenter; color: Theme.good }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: live.text
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.textSecondary
        }
    }
}
