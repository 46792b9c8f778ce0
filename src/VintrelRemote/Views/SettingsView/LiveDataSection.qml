import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.SettingsView

// How often the console reads each Mac: a menu of presets, and a custom line
// with a number field and a stepper while a custom rate is shown.
SettingsSection {
    id: card
    required property SettingsModel model
    title: "Live data"
    subtitle: "Synced to your other consoles"
    icon: "speedometer"

    SettingsRow {
        icon: "timer"
        title: "Refresh rate"
        subtitle: "How often this console reads each Mac's live numbers. A slower rate uses less network and less of each Mac's time. Vintrel's own setting on each Mac is not changed."
        MenuPicker {
            objectName: "refreshMenu"
            entries: card.model.refreshEntries
            separatorBefore: entries.length - 1
            currentIndex: card.model.refreshIndex
            onChosen: index => card.model.chooseRefresh(index)
        }
        detail: RowLayout {
            objectName: "customLine"
            visible: card.model.showsCustom
            Layout.leftMargin: 40
            spacing: 8
            Text {
                text: "Every"
                textFormat: Text.PlainText
                font.pointSize: Theme.points(12.5)
                color: Theme.label
            }
            TextField {
                id: field
                objectName: "rateField"
                implicitWidth: 64
                horizontalAlignment: TextInput.AlignRight
                font.pixelSize: 13
                color: Theme.label
                text: card.model.refreshRate.toLocaleString(Qt.locale(), "f", 0)
                onEditingFinished: {
                    card.model.typeRefresh(text)
                    text = Qt.binding(() => card.model.refreshRate.toLocaleString(Qt.locale(), "f", 0))
                }
                background: Rectangle {
                    radius: 6
                    color: Theme.surface
                    border.color: Theme.border
                    border.width: 1
                    FocusRing { shown: field.activeFocus; cornerRadius: 6 }
                }
            }
            SpinBox {
                id: stepper
                objectName: "rateStepper"
                from: 1
                to: 300
                value: card.model.refreshRate
                editable: false
                implicitWidth: 70
                contentItem: Item {}
                onValueModified: card.model.stepRefresh(value)
                FocusRing { shown: stepper.visualFocus; cornerRadius: 0 }
            }
            Text {
                text: "seconds, from 1 to 300"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }
    }
}
