import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// A new recovery key, shown once: copy it, tick that it is saved, then Done.
SettingsRow {
    id: row
    required property QtObject section
    icon: "key.fill"
    tint: Theme.warning
    title: "Save your recovery key"
    subtitle: "It opens your synced settings on a new Mac if you have no other one at hand. It is shown only now; Vintrel cannot recover it for you."
    detail: ColumnLayout {
        Layout.leftMargin: 40
        Layout.fillWidth: true
        spacing: 10
        TextEdit {
            objectName: "recoveryKey"
            text: row.section.model.recoveryKey
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            font.pixelSize: 17
            font.weight: Font.DemiBold
            font.family: "monospace"
            color: Theme.label
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SecondaryButton {
                objectName: "copyKey"
                text: "Copy"
                onClicked: row.section.model.copyRecoveryKey()
            }
            CheckBox {
                id: saved
                objectName: "savedKey"
                text: "I saved it somewhere safe"
                font.pixelSize: 13
                checked: row.section.savedKey
                onToggled: row.section.savedKey = checked
                spacing: 8
                indicator: Rectangle {
                    x: saved.leftPadding
                    y: (saved.height - height) / 2
                    implicitWidth: 16
                    implicitHeight: 16
                    radius: 4
                    color: saved.checked ? Theme.accent : Theme.surface
                    border.color: saved.checked ? Theme.accent : Theme.border
                    border.width: 1
                    Icon {
                        anchors.centerIn: parent
                        visible: saved.checked
                        name: "checkmark"
                        size: 11
                        color: Theme.onAccent
                    }
                    FocusRing { shown: saved.visualFocus; cornerRadius: 4 }
                }
                contentItem: Text {
                    leftPadding: saved.indicator.width + saved.spacing
                    text: saved.text
                    textFormat: Text.PlainText
                    font: saved.font
                    color: Theme.label
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Item { Layout.fillWidth: true }
            PrimaryButton {
                objectName: "keyDone"
                text: "Done"
                enabled: row.section.savedKey
                onClicked: row.section.model.account.savedRecoveryKey()
            }
        }
    }
}
