import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One entry: level symbol, time, source and the message, which wraps and can
// be selected; a divider below.
Item {
    id: row
    required property string icon
    required property string iconColor
    required property string date
    required property string source
    required property string message
    required property bool prominent

    implicitHeight: line.implicitHeight + 12 + 1

    RowLayout {
        id: line
        x: 10
        y: 6
        width: row.width - 20
        spacing: 10
        Item {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            Layout.alignment: Qt.AlignTop
            Icon {
                anchors.centerIn: parent
                name: row.icon
                size: 11
                color: Theme[row.iconColor]
            }
        }
        Text {
            Layout.preferredWidth: 170
            Layout.alignment: Qt.AlignTop
            text: row.date
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.textTertiary
        }
        Text {
            Layout.preferredWidth: 130
            Layout.alignment: Qt.AlignTop
            text: row.source
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.label
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        TextEdit {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: row.message
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 12
            color: row.prominent ? Theme.label : Theme.textSecondary
            selectionColor: Theme.selection
            selectedTextColor: Theme.label
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
        opacity: 0.4
    }
}
