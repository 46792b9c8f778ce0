import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// One container: its state's dot, name and what it runs, its figures, its
// state and the Manage menu of what may be done to it now.
HoverRow {
    id: row
    required property var modelData
    required property QtObject host
    required property string engine

    objectName: "containerRow_" + modelData.name
    radius: 0
    implicitHeight: 48
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 10
        Rectangle { width: 8; height: 8; radius: 4; color: Theme[row.modelData.dot] }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text { width: parent.width; text: row.modelData.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.label }
            Text { width: parent.width; text: row.modelData.subtitle; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 11; color: Theme.textTertiary }
        }
        Text {
            visible: row.modelData.stats !== ""
            text: row.modelData.stats
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Text {
            Layout.preferredWidth: 70
            horizontalAlignment: Text.AlignRight
            text: row.modelData.state
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        ContainersManage {
            actions: row.modelData.actions
            usable: row.modelData.manageEnabled
            help: row.host.manageHelp
            onChosen: key => row.host.choose(row.engine, row.modelData.id, key)
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
}
