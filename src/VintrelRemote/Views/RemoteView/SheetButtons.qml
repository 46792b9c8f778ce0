import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The buttons at the trailing end of a sheet, as its model lists them
// (title, action, isDefault): the default one in the primary style.
RowLayout {
    id: row
    required property var buttons
    signal triggered(string action)
    Layout.fillWidth: true
    spacing: 8
    Item { Layout.fillWidth: true }
    Repeater {
        model: row.buttons
        delegate: Loader {
            id: entry
            required property var modelData
            sourceComponent: entry.modelData.isDefault ? primary : secondary
            Component {
                id: primary
                PrimaryButton {
                    objectName: "button:" + entry.modelData.title
                    text: entry.modelData.title
                    focusPolicy: Qt.NoFocus
                    onClicked: row.triggered(entry.modelData.action)
                }
            }
            Component {
                id: secondary
                SecondaryButton {
                    objectName: "button:" + entry.modelData.title
                    text: entry.modelData.title
                    focusPolicy: Qt.NoFocus
                    onClicked: row.triggered(entry.modelData.action)
                }
            }
        }
    }
}
