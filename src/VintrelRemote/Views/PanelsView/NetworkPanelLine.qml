import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One labelled value of the network and DNS cards, under a separator unless
// it comes first; the value keeps the Mac's text as it is.
ColumnLayout {
    id: line
    required property var modelData
    required property int index
    Layout.fillWidth: true
    spacing: 0

    Rectangle { visible: line.index > 0; Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
    InfoRow {
        label: line.modelData.label
        value: line.modelData.value
        mono: line.modelData.mono ?? false
        dot: line.modelData.dot ? Theme[line.modelData.dot] : "transparent"
    }
}
