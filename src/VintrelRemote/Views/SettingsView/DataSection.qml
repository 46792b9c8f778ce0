import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.SettingsView

// What the console keeps on this computer: clearing every history (after a
// confirmation), the paired count, the activity log and the data folder.
SettingsSection {
    id: card
    required property SettingsModel model
    required property QtObject root
    title: card.model.texts.dataTitle
    subtitle: "Kept here; with sync on, settings are also sealed and synced"
    icon: "externaldrive.fill"

    SettingsRow {
        icon: "chart.xyaxis.line"
        title: "History"
        subtitle: "The last 30 days of each Mac, recorded while this app runs: 30-second steps for the last day, 5-minute steps before"
        SecondaryButton {
            objectName: "clearAll"
            text: "Clear all…"
            destructive: true
            enabled: card.model.pairedCount > 0
            onClicked: confirm.open()
        }
    }
    SettingsRow {
        icon: "macmini"
        tint: Theme.teal
        title: "Paired Macs"
        subtitle: "Their keys and names, readable only by you"
        showsDivider: true
        Text {
            objectName: "pairedCount"
            text: card.model.pairedCount
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            font.family: Theme.roundedFamily
            color: Theme.label
        }
    }
    SettingsRow {
        icon: "clock.arrow.circlepath"
        tint: Theme.violet
        title: "Activity log"
        subtitle: "The actions this console took, newest 500 kept"
        showsDivider: true
        SecondaryButton {
            objectName: "viewActivity"
            text: "View"
            onClicked: card.root.go("activity")
        }
    }
    SettingsRow {
        icon: "folder"
        tint: Theme.textSecondary
        title: "Where it is stored"
        subtitle: card.model.folderText
        showsDivider: true
        SecondaryButton {
            objectName: "showFolder"
            text: "Show in File Manager"
            onClicked: card.model.showDataFolder()
        }
    }

    ConfirmSheet {
        id: confirm
        objectName: "clearConfirm"
        title: "Clear the history of every Mac?"
        message: "Charts and the connectivity bar start again from now. Paired Macs and the activity log are kept."
        icon: "trash"
        confirmTitle: "Clear All History"
        destructive: true
        onConfirmed: card.model.clearAllHistory()
    }
}
