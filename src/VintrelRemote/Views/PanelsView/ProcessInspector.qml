import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// Where one process came from, whether ending it looks safe, and on request
// its open files. Everything is worked out on the Mac.
Sheet {
    id: sheet
    required property QtObject host
    readonly property var info: host.inspector

    objectName: "processInspector"
    Connections {
        target: sheet.host
        function onInspectorChanged() { sheet.host.inspecting ? sheet.open() : sheet.close() }
    }
    onClosed: host.closeInspector()

    Rectangle {
        implicitWidth: 604
        implicitHeight: content.implicitHeight + 44
        radius: 12
        color: Theme.background
        focus: true
        Keys.onReturnPressed: sheet.close()
        Keys.onEnterPressed: sheet.close()
        ColumnLayout {
            id: content
            x: 22
            y: 22
            width: 560
            spacing: 12
            // A long name is cut short: "Done" stays in the sheet.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Text {
                        Layout.fillWidth: true
                        text: sheet.info.name ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 20; font.weight: Font.DemiBold
                        color: Theme.label
                    }
                    Text {
                        Layout.fillWidth: true
                        text: sheet.info.subtitle ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: Theme.textSecondary
                    }
                }
                PrimaryButton { objectName: "doneButton"; text: "Done"; onClicked: sheet.close() }
            }
            InfoRow { Layout.fillWidth: true; visible: (sheet.info.chain ?? "") !== ""; label: "Started by"; value: sheet.info.chain ?? "" }
            LoadStatus {
                look: sheet.info.originLook ?? "nothing"
                error: sheet.info.originError ?? ""
                onRetry: sheet.host.retryOrigin()
            }
            InspectorOrigin { Layout.fillWidth: true; visible: !!sheet.info.summary; info: sheet.info }
            SecondaryButton {
                objectName: "showOpenFiles"
                visible: sheet.info.filesIdle ?? false
                enabled: sheet.info.canOpenFiles ?? false
                text: "Show open files"
                onClicked: sheet.host.showOpenFiles()
            }
            LoadStatus {
                visible: !(sheet.info.filesIdle ?? true) && look !== "nothing"
                look: sheet.info.filesLook ?? "nothing"
                error: sheet.info.filesError ?? ""
                onRetry: sheet.host.showOpenFiles()
            }
            Text {
                visible: (sheet.info.filesNote ?? "") !== ""
                text: sheet.info.filesNote ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.textSecondary
            }
            ListView {
                visible: !!sheet.info.files
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 220)
                clip: true
                model: sheet.info.files ?? []
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: InspectorFileLine {
                    required property string modelData
                    width: ListView.view.width
                    line: modelData
                }
            }
        }
    }
}
