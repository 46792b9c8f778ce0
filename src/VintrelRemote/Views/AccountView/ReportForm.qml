import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AccountView

// The report's form: what it is about, what happened, a reply address when
// signed out, the log switch, and Send.
SheetChrome {
    id: form
    required property ReportModel model
    signal cancelled()
    objectName: "reportForm"
    icon: "exclamationmark.bubble"
    title: "Report an issue"
    subtitle: model.subtitle
    sheetWidth: 540
    Keys.onReturnPressed: if (form.model.canSend) form.model.send()

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Eyebrow { text: "ABOUT" }
        MenuPicker {
            objectName: "categoryMenu"
            titleWeight: Font.Medium
            Layout.fillWidth: true
            entries: form.model.categories.map(category => category.title)
            currentIndex: form.model.categories.findIndex(category => category.selected)
            onChosen: index => form.model.category = form.model.categories[index].id
            Accessible.name: "About"
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            Eyebrow { text: "WHAT HAPPENED?" }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "counter"
                text: form.model.counter
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: form.model.overLimit ? Theme.warning : Theme.textTertiary
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 170
            background: Rectangle {
                radius: 8
                color: Theme.surface
                border.color: Theme.border
                border.width: 1
                FocusRing { shown: message.activeFocus; cornerRadius: 8 }
            }
            TextArea {
                id: message
                objectName: "messageField"
                text: form.model.message
                onTextChanged: form.model.message = text
                wrapMode: TextArea.Wrap
                font.pixelSize: 13
                color: Theme.label
                padding: 6
                background: null
                Keys.onReturnPressed: event => event.accepted = false
            }
        }
        Text {
            text: "Say what you did and what you expected."
            textFormat: Text.PlainText
            font.pointSize: Theme.points(11.5)
            color: Theme.textTertiary
        }
    }
    ColumnLayout {
        visible: form.model.accountEmail === ""
        Layout.fillWidth: true
        spacing: 6
        Eyebrow { text: "YOUR EMAIL" }
        FieldChrome {
            objectName: "emailField"
            Layout.fillWidth: true
            placeholderText: "So we can reply"
            text: form.model.email
            onTextEdited: form.model.email = text
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: logRow.implicitHeight + 24
        radius: 10
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
        RowLayout {
            id: logRow
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: "Include the recent connection log"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.label
                }
                Text {
                    Layout.fillWidth: true
                    text: "No keys or tokens. It may contain Mac and device names."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pointSize: Theme.points(11.5)
                    color: Theme.textTertiary
                }
            }
            SwitchToggle {
                objectName: "includeLog"
                Layout.alignment: Qt.AlignTop
                isOn: form.model.includeLog
                onFlipped: on => form.model.includeLog = on
            }
        }
    }
    StatusLine {
        objectName: "reportFailure"
        visible: form.model.failure !== ""
        icon: "exclamationmark.triangle.fill"
        text: form.model.failure
        color: Theme.critical
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Spinner { visible: form.model.sending; size: 14 }
        Item { Layout.fillWidth: true }
        SecondaryButton {
            objectName: "reportCancel"
            text: "Cancel"
            onClicked: form.cancelled()
        }
        PrimaryButton {
            objectName: "sendReport"
            text: form.model.sending ? "Sending…" : "Send Report"
            enabled: form.model.canSend
            onClicked: form.model.send()
        }
    }
}
