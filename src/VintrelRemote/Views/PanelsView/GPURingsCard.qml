import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The GPU's memory, how busy it is and, on a Mac that has one, the Neural
// Engine's power: rings sharing the width equally.
Card {
    id: card
    required property var rings   // title, fraction, role, value, caption

    objectName: "ringsCard"
    RowLayout {
        Layout.fillWidth: true
        spacing: 16
        Repeater {
            model: card.rings
            GPURing {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                ring: modelData
            }
        }
    }
}
