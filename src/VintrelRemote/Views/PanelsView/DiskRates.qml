import QtQuick
import VintrelRemote.Theme

// A read and a write rate side by side, with an optional device name.
Row {
    id: rates
    required property string read
    required property string write
    property string device
    spacing: 12
    Text { text: rates.read; font.pixelSize: 12; font.weight: Font.DemiBold; font.family: Theme.roundedFamily; color: Theme.teal }
    Text { text: rates.write; font.pixelSize: 12; font.weight: Font.DemiBold; font.family: Theme.roundedFamily; color: Theme.warning }
    Text {
        visible: rates.device !== ""
        anchors.baseline: parent.children[0].baseline
        text: rates.device
        textFormat: Text.PlainText
        font.family: "monospace"; font.pixelSize: 10
        color: Theme.textTertiary
    }
}
