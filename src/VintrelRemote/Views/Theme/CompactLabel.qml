import QtQuick
import VintrelRemote.Theme

// A tight icon-and-title label: a 9-point bold symbol 3 points before the
// title, which keeps the surrounding size and colour. Given less width than
// it asks for, the title is elided rather than drawn over what follows.
Item {
    id: label
    required property string icon
    required property string text
    property real fontSize: 11.5
    property color color: Theme.textSecondary
    property bool rounded: false
    readonly property int spacing: 3
    readonly property bool truncated: title.truncated

    implicitWidth: symbol.implicitWidth + spacing + title.implicitWidth
    implicitHeight: Math.max(symbol.implicitHeight, title.implicitHeight)

    Icon {
        id: symbol
        anchors.verticalCenter: parent.verticalCenter
        name: label.icon
        size: 9
        color: label.color
    }
    Text {
        id: title
        anchors.verticalCenter: parent.verticalCenter
        x: symbol.width + label.spacing
        width: Math.max(0, Math.min(implicitWidth, label.width - x))
        text: label.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: Theme.points(label.fontSize)
        font.family: label.rounded ? Theme.roundedFamily : Qt.application.font.family
        color: label.color
    }
}
