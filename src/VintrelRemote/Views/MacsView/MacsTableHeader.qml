import QtQuick
import VintrelRemote.Theme
import VintrelRemote.MacsView

// The table's header row: a sort control per column.
TablePiece {
    id: header
    required property var list
    roundTop: true
    fill: Theme.surfaceAlt
    implicitHeight: 38
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
    Row {
        x: 16
        width: parent.width - 32
        height: parent.height
        HeaderCell { list: header.list; key: "name"; width: header.list.columns.name }
        HeaderCell { list: header.list; key: "cpu"; width: header.list.columns.metric }
        HeaderCell { list: header.list; key: "memory"; width: header.list.columns.metric }
        HeaderCell { list: header.list; key: "disk"; width: header.list.columns.metric }
        HeaderCell { list: header.list; key: "network"; width: header.list.columns.network }
        HeaderCell { list: header.list; key: "status"; width: header.list.columns.status; trailing: true }
    }

    component HeaderCell: MouseArea {
        id: cell
        required property var list
        required property string key
        property bool trailing: false
        objectName: "header-" + key
        height: parent.height
        // Read so that the texts follow the sort.
        readonly property string arrow: {
            list.sortKey
            list.ascending
            return list.headerArrow(key)
        }
        onClicked: list.clickHeader(key)
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: cell.trailing ? parent.right : undefined
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: cell.list.headerTitle(cell.key)
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 0.7
                color: Theme.textSecondary
            }
            Icon {
                objectName: "arrow"
                anchors.verticalCenter: parent.verticalCenter
                visible: cell.arrow !== ""
                name: cell.arrow === "" ? "chevron.down" : cell.arrow
                size: 8
                color: Theme.textSecondary
            }
        }
    }
}
