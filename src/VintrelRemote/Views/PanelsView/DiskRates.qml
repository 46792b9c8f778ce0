import QtQuick
import VintrelRemote.Theme

// A read and a write rate side by side, with an optional device name that
// gives way when the row is short. Its natural width is its texts' own.
Item {
    id: rates
    required property string read
    required property string write
    property string device
    implicitWidth: writeText.x + writeText.implicitWidth + (device !== "" ? 12 + deviceText.implicitWidth : 0)
    implicitHeight: readText.implicitHeight

    Text { id: readText; text: rates.read; font.pixelSize: 12; font.weight: Font.DemiBold; font.family: Theme.roundedFamily; color: Theme.teal }
    Text {
        id: writeText
        x: readText.implicitWidth + 12
        text: rates.write
        font.pixelSize: 12; font.weight: Font.DemiBold; font.family: Theme.roundedFamily
        color: Theme.warning
    }
    Text {
        id: deviceText
        visible: rates.device !== ""
        x: writeText.x + writeText.implicitWidth + 12
        width: Math.max(0, Math.min(implicitWidth, rates.width - x))
        anchors.baseline: readText.baseline
        text: rates.device
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: "monospace"; font.pixelSize: 10
        color: Theme.textTertiary
    }
}
