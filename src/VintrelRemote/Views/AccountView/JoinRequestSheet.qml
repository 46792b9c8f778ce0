import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AccountView

// A Mac asking to join, raised unasked: Decline, Later or Approve. Return
// approves, but only once the sheet has been up for a second, so that a
// Return meant for another field cannot let a Mac in.
Rectangle {
    id: sheet
    required property JoinsModel model
    readonly property var prompt: model.prompt
    // Set by the sheet's host a second after it opened.
    property bool returnArmed: false
    signal later()
    signal approving()

    function approve() {
        if (sheet.model.busy || sheet.prompt.id === undefined) return
        sheet.approving()
        sheet.model.account.approveJoinWithID(sheet.prompt.id)
    }

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 44
    width: 440
    color: Theme.background
    radius: 12
    focus: true
    Keys.onReturnPressed: if (sheet.returnArmed) sheet.approve()
    Keys.onEnterPressed: if (sheet.returnArmed) sheet.approve()

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: sheet.width - 44
        spacing: 14
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon { Layout.alignment: Qt.AlignTop; name: "desktopcomputer.and.arrow.down"; size: 18; color: Theme.accent }
            Text {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                text: sheet.prompt.title ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.label
            }
        }
        Text {
            objectName: "joinSentence"
            Layout.fillWidth: true
            text: sheet.prompt.sentence ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.label
        }
        RowLayout {
            visible: (sheet.prompt.fingerprint ?? "") !== ""
            spacing: 8
            Text {
                text: "Its key fingerprint"
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.textSecondary
            }
            TextEdit {
                text: sheet.prompt.fingerprint ?? ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                font.pixelSize: 11
                font.family: "monospace"
                color: Theme.label
            }
        }
        Text {
            Layout.fillWidth: true
            text: "Later keeps it under Waiting to join on the Overview until it expires."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Theme.textSecondary
        }
        Text {
            objectName: "joinProblem"
            visible: sheet.model.problem !== ""
            Layout.fillWidth: true
            text: sheet.model.problem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Theme.warning
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SecondaryButton {
                objectName: "declineJoin"
                text: "Decline"
                destructive: true
                onClicked: if (sheet.prompt.id !== undefined) sheet.model.account.declineJoinWithID(sheet.prompt.id)
            }
            Item { Layout.fillWidth: true }
            SecondaryButton {
                objectName: "laterJoin"
                text: "Later"
                onClicked: sheet.later()
            }
            PrimaryButton {
                objectName: "approveJoin"
                text: "Approve"
                enabled: !sheet.model.busy
                onClicked: sheet.approve()
            }
        }
    }
}
