import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.SettingsView

// The alert rules, edited in place in the console model: a switch per rule,
// chips for the thresholds and durations, and Restore defaults.
SettingsSection {
    id: card
    required property SettingsModel model
    readonly property var rules: model.rules
    title: "Alerts and notifications"
    subtitle: "Checked every few seconds on every paired Mac"
    icon: "bell.badge.fill"

    SettingsRow {
        icon: "cpu"
        title: "CPU stays high"
        subtitle: "Busy for a while, not a short spike"
        SwitchToggle {
            objectName: "cpuSwitch"
            isOn: card.rules.cpuEnabled
            onFlipped: on => card.model.setSwitch("cpuEnabled", on)
        }
        detail: [
            ChoiceChips {
                objectName: "cpuThresholdChips"
                label: "Above"
                chips: card.rules.cpuThreshold
                isEnabled: card.rules.cpuEnabled
                onChosen: index => card.model.chooseChip("cpuThreshold", index)
            },
            ChoiceChips {
                objectName: "cpuMinutesChips"
                label: "For at least"
                chips: card.rules.cpuMinutes
                isEnabled: card.rules.cpuEnabled
                onChosen: index => card.model.chooseChip("cpuMinutes", index)
            }
        ]
    }
    SettingsRow {
        icon: "memorychip"
        tint: Theme.violet
        title: "Memory pressure is critical"
        subtitle: "macOS is short of memory and apps may slow down"
        showsDivider: true
        SwitchToggle {
            objectName: "memorySwitch"
            isOn: card.rules.memoryEnabled
            onFlipped: on => card.model.setSwitch("memoryEnabled", on)
        }
    }
    SettingsRow {
        icon: "internaldrive"
        tint: Theme.teal
        title: "Startup disk is nearly full"
        subtitle: "Space macOS can free by itself counts as available"
        showsDivider: true
        SwitchToggle {
            objectName: "diskSwitch"
            isOn: card.rules.diskEnabled
            onFlipped: on => card.model.setSwitch("diskEnabled", on)
        }
        detail: ChoiceChips {
            objectName: "diskThresholdChips"
            label: "Above"
            chips: card.rules.diskThreshold
            isEnabled: card.rules.diskEnabled
            onChosen: index => card.model.chooseChip("diskThreshold", index)
        }
    }
    SettingsRow {
        icon: "wifi.slash"
        tint: Theme.critical
        title: "A Mac is offline"
        subtitle: "Asleep, off this network, or Remote management turned off"
        showsDivider: true
        SwitchToggle {
            objectName: "offlineSwitch"
            isOn: card.rules.offlineEnabled
            onFlipped: on => card.model.setSwitch("offlineEnabled", on)
        }
        detail: ChoiceChips {
            objectName: "offlineMinutesChips"
            label: "For more than"
            chips: card.rules.offlineMinutes
            isEnabled: card.rules.offlineEnabled
            onChosen: index => card.model.chooseChip("offlineMinutes", index)
        }
    }
    SettingsRow {
        icon: "app.badge"
        tint: Theme.warning
        title: "Notifications"
        subtitle: "A desktop notification when an alert starts. Alerts always show in the app."
        showsDivider: true
        SwitchToggle {
            objectName: "notifySwitch"
            isOn: card.rules.notify
            onFlipped: on => card.model.setSwitch("notify", on)
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        SecondaryButton {
            objectName: "restoreDefaults"
            text: "Restore defaults"
            enabled: !card.model.rulesAreDefault
            onClicked: card.model.restoreDefaults()
        }
    }
}
