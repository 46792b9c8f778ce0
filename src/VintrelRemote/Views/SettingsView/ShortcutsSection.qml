import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The menus' keyboard shortcuts in two columns, filled row by row.
SettingsSection {
    id: card
    required property var shortcuts
    title: "Keyboard shortcuts"
    subtitle: "Get around without the mouse"
    icon: "keyboard.fill"

    GridLayout {
        objectName: "shortcutGrid"
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 24
        rowSpacing: 10
        Repeater {
            model: card.shortcuts
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 10
                Item {
                    implicitWidth: Math.max(104, keycap.implicitWidth)
                    implicitHeight: keycap.implicitHeight
                    Rectangle {
                        id: keycap
                        implicitWidth: keys.implicitWidth + 16
                        implicitHeight: keys.implicitHeight + 6
                        radius: 6
                        color: Theme.surfaceAlt
                        border.color: Theme.border
                        border.width: 1
                        Text {
                            id: keys
                            anchors.centerIn: parent
                            text: modelData.keys
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            font.family: Theme.roundedFamily
                            color: Theme.label
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.meaning
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pointSize: Theme.points(12.5)
                    color: Theme.textSecondary
                }
            }
        }
    }
}
