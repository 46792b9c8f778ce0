import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// One container: its state's dot, name and what it runs, its figures, its
// state and the Manage menu of what may be done to it now.
HoverRow {
    id: row
    required property string containerID
    required property string name
    required property string subtitle
    required property string stats
    required property string stateLabel
    required property string dot
    required property var actions
    required property bool manageEnabled
    required property QtObject host
    required property string engine

    objectName: "containerRow_" + name
    radius: 0
    implicitHeight: 48
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 10
        Rectangle { width: 8; height: 8; radius: 4; color: Theme[row.dot] }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text { width: parent.width; text: row.name; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.label }
            Text { width: parent.width; text: row.subtitle; textFormat: Text.PlainText; elide: Text.ElideRight; font.pixelSize: 11; color: Theme.textTertiary }
        }
        Text {
            visible: row.stats !== ""
            text: row.stats
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        Text {
            Layout.preferredWidth: 70
            horizontalAlignment: Text.AlignRight
            text: row.stateLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.textSecondary
        }
        ContainersManage {
            actions: row.actions
            usable: row.manageEnabled
            help: row.host.manageHelp
            onChosen: key => row.host.choose(row.engine, row.containerID, key)
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
}
