import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A panel's verdict: the tone's icon, the sentence and its detail lines, with
// a bar in the tone's colour over the card's leading edge.
Rectangle {
    id: headline
    required property var look   // tone, icon, role, text, detail
    readonly property color tint: Theme[look.role ?? "accent"]

    objectName: "headline_" + (look.tone ?? "neutral")
    Layout.maximumWidth: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 32
    radius: 14
    color: Theme.surface
    border.color: Theme.border

    Rectangle {
        x: 0; y: 14
        width: 3; height: parent.height - 28
        radius: 1.5
        color: headline.tint
    }
    RowLayout {
        id: row
        x: 16; y: 16
        width: Math.min(implicitWidth, headline.width - 32)
        spacing: 10
        Icon { Layout.alignment: Qt.AlignTop; name: headline.look.icon ?? ""; size: 18; color: headline.tint }
        ColumnLayout {
            spacing: 4
            Text {
                text: headline.look.text ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 15; font.weight: Font.DemiBold
                color: Theme.label
            }
            Repeater {
                model: headline.look.detail ?? []
                Text {
                    required property string modelData
                    Layout.maximumWidth: 640
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.textSecondary
                }
            }
        }
    }
}
