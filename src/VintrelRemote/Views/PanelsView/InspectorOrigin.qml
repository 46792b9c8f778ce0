import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The Mac's account of a process: where it came from and its advice.
ColumnLayout {
    id: origin
    required property var info
    spacing: 6
    RowLayout {
        spacing: 6
        Icon { name: "arrow.triangle.branch"; size: 13; color: Theme.textSecondary }
        Text { Layout.fillWidth: true; text: origin.info.summary ?? ""; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.pixelSize: 13; color: Theme.label }
    }
    TextEdit {
        visible: (origin.info.plistPath ?? "") !== ""
        text: origin.info.plistPath ?? ""
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        font.family: "monospace"
        font.pixelSize: 11
        color: Theme.textTertiary
    }
    Headline { visible: !!origin.info.advice; look: origin.info.advice ?? ({}) }
    Text {
        text: "Inference from what Vintrel can see on the Mac, not a guarantee."
        font.pixelSize: 12
        color: Theme.textTertiary
    }
}
