import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The Mac's history in this console, and forgetting the Mac; both ask first.
Card {
    id: card
    required property var management

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        CardTitle { title: "Data in this console"; icon: "externaldrive" }
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Text { text: "History"; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.label }
                Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: "The last 30 days of readings, stored only on this Mac."; font.pixelSize: 12; color: Theme.textSecondary }
            }
            SecondaryButton { objectName: "clearHistory"; text: "Clear history\u2026"; Layout.alignment: Qt.AlignTop; onClicked: clearSheet.open() }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Text { text: "Forget this Mac"; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.label }
                Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: "Removes it and its history from this console. To stop the Mac trusting this console, revoke it there in Vintrel \u25B8 Settings \u25B8 Remote management."; font.pixelSize: 12; color: Theme.textSecondary }
            }
            SecondaryButton { objectName: "forgetMac"; text: "Forget\u2026"; destructive: true; Layout.alignment: Qt.AlignTop; onClicked: forgetSheet.open() }
        }
    }

    ConfirmSheet {
        id: clearSheet
        objectName: "clearSheet"
        icon: "trash"
        title: card.management.clearTitle
        message: ""
        confirmTitle: "Clear History"
        destructive: true
        onConfirmed: card.management.clearHistory()
    }
    ConfirmSheet {
        id: forgetSheet
        objectName: "forgetSheet"
        icon: "trash"
        title: card.management.forgetTitle
        message: card.management.forgetMessage
        confirmTitle: "Forget"
        destructive: true
        // The page goes with the Mac: leave the handler before it does.
        onConfirmed: Qt.callLater(card.management.forget)
    }
}
