import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The frame of a sheet: an icon badge in the tint beside the title and an
// optional subtitle, then the sheet's content, on the window background.
Rectangle {
    id: chrome
    required property string icon
    required property string title
    property string subtitle
    property color tint: Theme.accent
    property real sheetWidth: 420
    default property alias content: body.data

    width: sheetWidth
    implicitWidth: sheetWidth
    implicitHeight: column.implicitHeight + 44
    color: Theme.background
    radius: 12

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: chrome.width - 44
        spacing: 16

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Rectangle {
                Layout.alignment: Qt.AlignTop
                width: 36
                height: 36
                radius: 10
                color: Qt.rgba(chrome.tint.r, chrome.tint.g, chrome.tint.b, 0.16)
                Icon {
                    anchors.centerIn: parent
                    name: chrome.icon
                    size: 16
                    color: chrome.tint
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.minimumHeight: 36
                spacing: 3
                Item { Layout.fillHeight: true }
                Text {
                    objectName: "sheetTitle"
                    Layout.fillWidth: true
                    text: chrome.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Theme.label
                }
                Text {
                    Layout.fillWidth: true
                    visible: chrome.subtitle !== ""
                    text: chrome.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.textSecondary
                }
                Item { Layout.fillHeight: true }
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
    }
}
