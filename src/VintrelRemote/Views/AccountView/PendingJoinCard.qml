import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One Mac waiting to join: its name, when it asked and when the request
// expires, its key fingerprint, Decline and Approve.
Card {
    id: card
    required property var join
    required property bool busy
    required property QtObject account
    objectName: "joinCard_" + join.id
    padding: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Icon {
            name: "desktopcomputer.and.arrow.down"
            size: 18
            color: Theme.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                Layout.fillWidth: true
                text: card.join.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.label
            }
            Text {
                objectName: "joinDetail"
                Layout.fillWidth: true
                text: card.join.detail
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: Theme.points(11.5)
                color: Theme.textSecondary
            }
            // Cut in the middle to fit, and whole while it is being
            // selected: the field scrolls along with the selection.
            Item {
                id: fingerprint
                visible: card.join.fingerprint !== ""
                readonly property bool whole: field.activeFocus || field.selectedText !== "" || field.contentWidth <= width
                Layout.fillWidth: true
                implicitHeight: field.implicitHeight
                TextInput {
                    id: field
                    objectName: "joinFingerprint"
                    width: parent.width
                    opacity: fingerprint.whole ? 1 : 0
                    clip: true
                    readOnly: true
                    selectByMouse: true
                    text: card.join.fingerprint
                    font.pointSize: Theme.points(10.5)
                    font.family: "monospace"
                    color: Theme.textTertiary
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.label
                }
                Text {
                    visible: !fingerprint.whole
                    width: parent.width
                    text: card.join.fingerprint
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font: field.font
                    color: Theme.textTertiary
                }
            }
        }
        Item { Layout.minimumWidth: 8 }
        SecondaryButton {
            objectName: "declineJoin"
            text: "Decline"
            onClicked: card.account.declineJoinWithID(card.join.id)
        }
        PrimaryButton {
            objectName: "approveJoin"
            text: "Approve"
            enabled: !card.busy
            onClicked: card.account.approveJoinWithID(card.join.id)
        }
    }
}
