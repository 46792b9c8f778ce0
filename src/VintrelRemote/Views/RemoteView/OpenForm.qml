import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The port field with Open Tunnel, the Mac's listening ports, the SSH-only
// note and the problem of the last try.
ColumnLayout {
    id: form
    required property QtObject model
    Layout.fillWidth: true
    spacing: 8

    RowLayout {
        spacing: 8
        FieldChrome {
            id: portField
            objectName: "portField"
            Layout.preferredWidth: 220
            placeholderText: "Port, e.g. 3000"
            text: form.model.portText
            onTextEdited: form.model.portText = text
            Keys.onReturnPressed: form.model.openTypedPort()
            Keys.onEnterPressed: form.model.openTypedPort()
        }
        PrimaryButton {
            objectName: "openButton"
            text: form.model.openTitle
            enabled: form.model.canOpen
            focusPolicy: Qt.NoFocus
            onClicked: form.model.openTypedPort()
        }
    }
    PortsTable { model: form.model }
    SheetText {
        objectName: "sshOnlyNote"
        visible: text !== ""
        caption: true
        text: form.model.sshOnlyNote
    }
    SheetText {
        objectName: "problem"
        visible: text !== ""
        caption: true
        color: Theme.warning
        text: form.model.problem
    }
}
