import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.MacsView

// Names a new group or renames one. A refusal stays under the field until
// the next keystroke; Return saves even with the button disabled, so an
// empty name is told why.
Sheet {
    id: sheet
    required property QtObject console

    GroupSheetModel { id: model; console: sheet.console }
    readonly property string title: model.title

    function follow() {
        if (model.editing && !visible) open()
        else if (!model.editing && visible) close()
    }
    Connections { target: model; function onEditingChanged() { Qt.callLater(sheet.follow) } }
    Component.onCompleted: Qt.callLater(follow)
    onOpened: nameField.forceActiveFocus()
    onClosed: if (model.editing) model.cancel()

    SheetChrome {
        icon: model.icon
        title: model.title
        sheetWidth: 420

        Text {
            objectName: "explanation"
            Layout.fillWidth: true
            text: model.explanation
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.textSecondary
        }
        FieldChrome {
            id: nameField
            objectName: "groupName"
            Layout.fillWidth: true
            placeholderText: "Group name, for example Home or Build machines"
            text: model.name
            onTextEdited: model.name = text
            Keys.onReturnPressed: model.save()
            Keys.onEnterPressed: model.save()
            Keys.onEscapePressed: sheet.close()
        }
        RowLayout {
            objectName: "problem"
            visible: model.problem !== ""
            spacing: 5
            Icon { name: "exclamationmark.circle"; size: 12; color: Theme.critical }
            Text {
                objectName: "problemText"
                text: model.problem
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.critical
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            SecondaryButton {
                objectName: "cancelButton"
                text: "Cancel"
                focusPolicy: Qt.NoFocus
                onClicked: sheet.close()
            }
            PrimaryButton {
                objectName: "saveButton"
                text: model.saveTitle
                enabled: model.canSave
                focusPolicy: Qt.NoFocus
                onClicked: model.save()
            }
        }
    }
}
