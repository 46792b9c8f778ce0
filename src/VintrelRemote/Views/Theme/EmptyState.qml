import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The placeholder of an empty screen: an icon badge, a title, a message and
// optional buttons, centred in the full width.
Item {
    id: empty
    required property string icon
    required property string title
    required property string message
    default property alias actions: actionRow.data

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        y: 32
        width: Math.min(420, empty.width - 64)
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 64
            height: 64
            radius: 32
            color: Theme.accentSoft
            Icon {
                anchors.centerIn: parent
                name: empty.icon
                size: 26
                color: Theme.accent
                endColor: Theme.accentEnd
            }
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: empty.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Theme.label
        }
        Text {
            Layout.fillWidth: true
            text: empty.message
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Row {
            id: actionRow
            visible: children.length > 0
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
        }
    }
}
