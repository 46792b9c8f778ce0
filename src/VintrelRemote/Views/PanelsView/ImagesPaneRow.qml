import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One image: in use or not, its name and facts, its size, Run and Delete.
HoverRow {
    id: row
    required property var modelData
    required property QtObject host

    objectName: "imageRow_" + modelData.name
    radius: 0
    implicitHeight: 48
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 10
        Rectangle { width: 8; height: 8; radius: 4; color: row.modelData.inUse ? Theme.good : Theme.textTertiary }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text { width: parent.width; text: row.modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.label }
            Text { width: parent.width; text: row.modelData.subtitle; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 11; color: Theme.textTertiary }
        }
        Text {
            text: row.modelData.size
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        TipButton {
            objectName: "runButton"
            compact: true
            text: "Run"
            icon: "play.fill"
            usable: row.host.buttonsEnabled
            help: row.host.runHelp
            onClicked: row.host.askRun(row.modelData.id)
        }
        TipButton {
            objectName: "deleteButton"
            compact: true
            text: "Delete"
            icon: "trash"
            destructive: true
            usable: row.host.buttonsEnabled
            help: row.host.deleteHelp
            onClicked: row.host.askDelete(row.modelData.id)
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
}
