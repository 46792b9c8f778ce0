import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.RemoteView

// The SSH sheet of the Mac the console asks for: looking for its SSH
// server or opening a tunnel, then the command that was launched, or why
// nothing answered. Return presses the default button; Escape closes.
Sheet {
    id: sheet
    required property QtObject console
    readonly property string title: sshModel.title
    readonly property QtObject model: sshModel

    SSHSheetModel { id: sshModel; console: sheet.console }

    function follow() {
        if (sshModel.shown && !visible) open()
        else if (!sshModel.shown && visible) close()
    }
    Connections { target: sshModel; function onRequestChanged() { Qt.callLater(sheet.follow) } }
    Component.onCompleted: Qt.callLater(follow)
    onOpened: body.forceActiveFocus()
    onClosed: if (sshModel.shown) sshModel.dismiss()

    function trigger(action) {
        if (action === "close") close()
        else sshModel.run(action)
    }
    function pressDefault() {
        for (const button of sshModel.buttons) {
            if (button.isDefault) trigger(button.action)
        }
    }

    Rectangle {
        id: body
        objectName: "sshSheetBody"
        width: 480
        implicitWidth: 480
        implicitHeight: column.implicitHeight + 44
        color: Theme.background
        radius: 12
        focus: true
        Keys.onReturnPressed: sheet.pressDefault()
        Keys.onEnterPressed: sheet.pressDefault()

        ColumnLayout {
            id: column
            x: 22
            y: 22
            width: body.width - 44
            spacing: 14

            SheetTitle { icon: "terminal"; text: sshModel.title }
            RowLayout {
                visible: sshModel.step === "looking"
                spacing: 10
                Spinner { size: 14 }
                SheetText { objectName: "lookingText"; text: sshModel.body.length > 0 ? sshModel.body[0] : "" }
            }
            Repeater {
                model: sshModel.step === "looking" ? [] : sshModel.body
                delegate: SheetText { required property string modelData; text: modelData }
            }
            CommandBox {
                objectName: "commandBox"
                visible: sshModel.command !== ""
                command: sshModel.command
                onCopy: sshModel.copy()
            }
            ColumnLayout {
                visible: sshModel.steps.length > 0
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: sshModel.steps
                    delegate: NumberedStep {
                        required property string modelData
                        required property int index
                        number: index + 1
                        text: modelData
                    }
                }
            }
            Repeater {
                model: sshModel.captions
                delegate: SheetText { required property string modelData; caption: true; text: modelData }
            }
            SheetButtons {
                buttons: sshModel.buttons
                onTriggered: action => sheet.trigger(action)
            }
        }
    }
}
