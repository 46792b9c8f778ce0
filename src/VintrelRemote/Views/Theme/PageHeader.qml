import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The title block at the top of a page, with room at the right end.
RowLayout {
    id: header
    required property string title
    property string subtitle
    default property alias trailing: trailingSlot.data
    // What the trailing controls may take while the texts keep one line
    // each; a control that can be narrower or wider fits itself to it.
    readonly property real trailingRoom: width - Math.ceil(texts.implicitWidth) - 2 * spacing - 12
    spacing: 16

    // The texts give way to the trailing controls when both do not fit: the
    // title is cut, the subtitle wraps.
    ColumnLayout {
        id: texts
        spacing: 4
        Layout.minimumWidth: 0
        Text {
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: header.title
            textFormat: Text.PlainText
            font.pixelSize: 26
            font.weight: Font.DemiBold
            font.letterSpacing: -0.4
            color: Theme.label
        }
        Text {
            objectName: "pageSubtitle"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: header.subtitle
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.textSecondary
        }
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
    Row { id: trailingSlot; Layout.alignment: Qt.AlignVCenter }
}
