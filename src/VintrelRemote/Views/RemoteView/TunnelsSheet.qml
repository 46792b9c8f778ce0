import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.RemoteView

// The port tunnels sheet of the Mac the console asks for: what its policy
// allows, the form that opens a tunnel, its open tunnels and the footnote.
// Done (Return) closes it; the tunnels stay open.
Sheet {
    id: sheet
    required property QtObject console
    readonly property string title: tunnelsModel.title
    readonly property QtObject model: tunnelsModel

    TunnelsSheetModel { id: tunnelsModel; console: sheet.console }

    function follow() {
        if (tunnelsModel.shown && !visible) open()
        else if (!tunnelsModel.shown && visible) close()
    }
    Connections { target: tunnelsModel; function onRequestChanged() { Qt.callLater(sheet.follow) } }
    Component.onCompleted: Qt.callLater(follow)
    onOpened: body.forceActiveFocus()
    onClosed: if (tunnelsModel.shown) tunnelsModel.dismiss()

    Rectangle {
        id: body
        objectName: "tunnelsSheetBody"
        width: 560
        implicitWidth: 560
        implicitHeight: column.implicitHeight + 44
        color: Theme.background
        radius: 12
        focus: true
        Keys.onReturnPressed: sheet.close()
        Keys.onEnterPressed: sheet.close()

        ColumnLayout {
            id: column
            x: 22
            y: 22
            width: body.width - 44
            spacing: 14

            SheetTitle { icon: "arrow.left.arrow.right"; text: tunnelsModel.title }
            SheetText {
                objectName: "contentText"
                visible: text !== ""
                text: tunnelsModel.contentText
            }
            OpenForm {
                visible: tunnelsModel.showsForm
                model: tunnelsModel
            }
            ColumnLayout {
                objectName: "tunnelList"
                visible: tunnelsModel.showsTunnels && tunnelList.count > 0
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    id: tunnelList
                    model: tunnelsModel.tunnels
                    delegate: TunnelRow { sheetModel: tunnelsModel }
                }
            }
            SheetText {
                objectName: "footnote"
                visible: tunnelsModel.showsTunnels
                caption: true
                text: tunnelsModel.footnote
            }
            SheetButtons {
                buttons: [{ title: "Done", action: "close", isDefault: true }]
                onTriggered: sheet.close()
            }
        }
    }
}
