import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AccountView

// The Macs waiting to join the account, one card each with Decline and
// Approve; nothing at all, not even the heading, while none waits.
ColumnLayout {
    id: strip
    objectName: "pendingJoinsStrip"
    required property JoinsModel model
    visible: model.cards.length > 0
    spacing: 12

    Text {
        text: "WAITING TO JOIN YOUR ACCOUNT"
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.7
        color: Theme.textSecondary
    }
    GridLayout {
        Layout.fillWidth: true
        columns: Math.max(1, Math.floor((strip.width + 12) / (320 + 12)))
        columnSpacing: 12
        rowSpacing: 12
        Repeater {
            model: strip.model.cards
            delegate: PendingJoinCard {
                required property var modelData
                join: modelData
                busy: strip.model.busy
                account: strip.model.account
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
            }
        }
    }
    Text {
        objectName: "joinProblem"
        visible: strip.model.problem !== ""
        Layout.fillWidth: true
        text: strip.model.problem
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.warning
    }
}
