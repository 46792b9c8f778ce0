import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// The name this console shows for the Mac.
Card {
    id: card
    required property var management

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        CardTitle { title: "Name"; icon: "pencil" }
        Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: card.management.nameNote; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.textSecondary }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: field
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: card.management.ownName
                // Filled once when the tab comes on screen; not refilled while it stays.
                Component.onCompleted: text = card.management.nickname
                color: Theme.label
                placeholderTextColor: Theme.textTertiary
                background: Rectangle {
                    radius: 6
                    color: Theme.surfaceAlt
                    border.color: Theme.border
                    FocusRing { shown: field.activeFocus; cornerRadius: 6 }
                }
                onAccepted: card.management.rename(text)
            }
            PrimaryButton {
                objectName: "saveName"
                text: "Save"
                enabled: field.text !== card.management.nickname
                onClicked: card.management.rename(field.text)
            }
        }
    }
}
