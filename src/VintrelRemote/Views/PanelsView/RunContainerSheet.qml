import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The run-container sheet: open while the host holds a form; closing it in
// any way drops the form, so the next opening starts empty.
Sheet {
    id: sheet
    required property QtObject host
    readonly property QtObject form: host.runSheet

    objectName: "runSheet"
    Connections {
        target: sheet.host
        function onRunSheetChanged() { sheet.host.runSheet ? sheet.open() : sheet.close() }
    }
    onClosed: host.closeRun()

    Loader {
        active: sheet.form !== null
        focus: true
        sourceComponent: SheetChrome {
            id: chrome
            icon: "play.fill"
            title: sheet.form.title
            subtitle: sheet.form.subtitle
            tint: Theme.accent
            sheetWidth: 460
            focus: true
            Keys.onReturnPressed: sheet.form.run()
            Keys.onEnterPressed: sheet.form.run()

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Eyebrow { text: "NAME" }
                FieldChrome {
                    objectName: "nameField"
                    Layout.fillWidth: true
                    placeholderText: "Container name (optional)"
                    onTextChanged: sheet.form.name = text
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    Eyebrow { text: "PUBLISHED PORTS" }
                    Item { Layout.fillWidth: true; implicitHeight: 1 }
                    TipButton {
                        objectName: "addPort"
                        compact: true
                        text: "Add port"
                        icon: "plus"
                        usable: sheet.form.canAddPort
                        onClicked: sheet.form.addPort()
                    }
                }
                Text {
                    visible: sheet.form.ports.length === 0
                    text: "None. Nothing outside Docker can reach the container."
                    font.pixelSize: 12
                    color: Theme.textTertiary
                }
                Repeater {
                    objectName: "portRows"
                    model: sheet.form.ports
                    RunContainerSheetPortRow { Layout.fillWidth: true; form: sheet.form }
                }
                RunContainerSheetReach { visible: sheet.form.ports.length > 0; form: sheet.form }
            }
            RowLayout {
                objectName: "problem"
                visible: sheet.form.problem !== ""
                Layout.fillWidth: true
                spacing: 6
                Icon { Layout.alignment: Qt.AlignTop; name: "exclamationmark.triangle.fill"; size: 12; color: Theme.warning }
                Text {
                    objectName: "problemText"
                    Layout.fillWidth: true
                    text: sheet.form.problem
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.warning
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true; implicitHeight: 1 }
                SecondaryButton {
                    objectName: "cancelButton"
                    text: "Cancel"
                    focusPolicy: Qt.NoFocus
                    onClicked: sheet.close()
                }
                PrimaryButton {
                    objectName: "runButton"
                    text: "Run"
                    enabled: sheet.form.canRun
                    focusPolicy: Qt.NoFocus
                    onClicked: sheet.form.run()
                }
            }
        }
    }
}
