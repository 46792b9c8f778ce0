import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// The result of the last action sent to the Mac, until dismissed or replaced.
Rectangle {
    id: banner
    required property string text
    required property bool isError
    signal dismissed()

    readonly property color tint: isError ? Theme.warning : Theme.good
    implicitHeight: row.implicitHeight + 20
    radius: 10
    color: Theme.surface
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.4)

    RowLayout {
        id: row
        x: 14
        width: parent.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Icon {
            name: banner.isError ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
            size: 15
            color: banner.tint
        }
        Text {
            objectName: "bannerText"
            Layout.fillWidth: true
            text: banner.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.label
        }
        Text {
            objectName: "dismissBanner"
            text: "Dismiss"
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.textSecondary
            TapHandler { onTapped: banner.dismissed() }
        }
    }
}
