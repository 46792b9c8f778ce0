import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// A date and time picked from a month's grid and hour and minute fields, in
// local time, held between `minimum` and `maximum` (Unix seconds).
ColumnLayout {
    id: field
    required property string label
    property real value
    property real minimum
    property real maximum
    spacing: 6

    readonly property date shown: new Date(value * 1000)
    property int month: shown.getMonth()
    property int year: shown.getFullYear()
    // From the value itself: `shown` may not have followed it yet here.
    onValueChanged: {
        const at = new Date(value * 1000)
        month = at.getMonth()
        year = at.getFullYear()
    }

    function setTo(day, hour, minute) {
        const next = new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour, minute).getTime() / 1000
        field.value = Math.max(field.minimum, Math.min(field.maximum, next))
    }
    function step(months) {
        const first = new Date(field.year, field.month + months, 1)
        field.month = first.getMonth()
        field.year = first.getFullYear()
    }

    RowLayout {
        Layout.fillWidth: true
        Text { text: field.label; font.pixelSize: 12; font.weight: Font.Medium; color: Theme.label; Layout.fillWidth: true }
        Text { text: "\u2039"; font.pixelSize: 16; color: Theme.textSecondary; TapHandler { onTapped: field.step(-1) } }
        Text { objectName: field.label + "Month"; text: Qt.locale().standaloneMonthName(field.month, Locale.ShortFormat) + " " + field.year; font.pixelSize: 12; color: Theme.label }
        Text { text: "\u203A"; font.pixelSize: 16; color: Theme.textSecondary; TapHandler { onTapped: field.step(1) } }
    }
    MonthGrid {
        objectName: field.label + "Grid"
        Layout.fillWidth: true
        month: field.month
        year: field.year
        font.pixelSize: 11
        delegate: Text {
            required property var model
            readonly property bool picked: model.date.getFullYear() === field.shown.getFullYear()
                                           && model.date.getMonth() === field.shown.getMonth()
                                           && model.date.getDate() === field.shown.getDate()
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: model.day
            font.pixelSize: 11
            font.weight: picked ? Font.Bold : Font.Normal
            color: picked ? Theme.accent : model.month === field.month ? Theme.label : Theme.textTertiary
        }
        onClicked: date => field.setTo(date, field.shown.getHours(), field.shown.getMinutes())
    }
    RowLayout {
        spacing: 6
        SpinBox {
            id: hour
            objectName: field.label + "Hour"
            from: 0; to: 23
            value: field.shown.getHours()
            editable: true
            onValueModified: field.setTo(field.shown, value, field.shown.getMinutes())
            FocusRing { shown: hour.activeFocus; cornerRadius: 0 }
        }
        Text { text: ":"; color: Theme.label }
        SpinBox {
            id: minute
            objectName: field.label + "Minute"
            from: 0; to: 59
            value: field.shown.getMinutes()
            editable: true
            onValueModified: field.setTo(field.shown, field.shown.getHours(), value)
            FocusRing { shown: minute.activeFocus; cornerRadius: 0 }
        }
    }
}
