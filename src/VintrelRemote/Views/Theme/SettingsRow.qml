import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One setting: the tinted icon tile, the title over a subtitle that wraps as
// far as it needs, the control at the trailing end and the detail below.
ColumnLayout {
    id: row
    required property string icon
    property color tint: Theme.accent
    required property string title
    property string subtitle
    property bool showsDivider: false
    default property alias control: controlSlot.data
    property alias detail: detailSlot.data

    Layout.fillWidth: true
    Layout.topMargin: 4
    Layout.bottomMargin: 4
    // Gaps are margins: a part that shows nothing takes no room.
    spacing: 0

    Rectangle {
        objectName: "rowDivider"
        visible: row.showsDivider
        Layout.bottomMargin: 10
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.divider
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Rectangle {
            width: 28
            height: 28
            radius: 7
            color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.12)
            Icon {
                anchors.centerIn: parent
                name: row.icon
                size: 13
                color: row.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font.pointSize: Theme.points(13.5)
                font.weight: Font.Medium
                color: Theme.label
            }
            Text {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                visible: text !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }
        RowLayout {
            id: controlSlot
            Layout.leftMargin: 12
            spacing: 8
        }
    }
    // Always shown, so that a detail that appears later is laid out.
    ColumnLayout {
        id: detailSlot
        Layout.fillWidth: true
        Layout.topMargin: implicitHeight > 0 ? 10 : 0
        spacing: 8
    }
}
