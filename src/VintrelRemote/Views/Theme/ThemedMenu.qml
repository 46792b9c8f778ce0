import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// A menu in the palette's colours, light or dark, as wide as its widest
// item so no title or shortcut is ever cut. Its submenus' items are themed
// the same way.
Menu {
    id: menu

    readonly property real widestItem: {
        let widest = 0
        for (let index = 0; index < count; ++index) {
            const item = itemAt(index)
            if (item) widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }

    implicitWidth: Math.max(160, widestItem + leftPadding + rightPadding)
    padding: 5
    overlap: 4
    delegate: ThemedMenuItem {}

    background: Item {
        implicitWidth: 160
        SoftShadow {
            anchors.fill: parent
            anchors.margins: -spill
            color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.16)
            blur: 12
            offsetY: 4
            cornerRadius: 8
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.surface
            border.width: 1
            border.color: Theme.border
        }
    }
}
