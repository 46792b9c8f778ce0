import QtQuick
import VintrelRemote.Theme
import VintrelRemote.MacsView

// One flat row of the list, drawn by its kind.
Item {
    id: row
    required property var list
    // The Macs page, which raises the context menus.
    required property Item macsPage
    required property int index
    required property string kind
    required property string sectionKey
    required property string groupID
    required property string title
    required property string count
    required property int alerts
    required property bool collapsed
    required property var mac
    required property var macs
    required property bool last
    required property real spaceBefore

    implicitHeight: spaceBefore + (body.item ? body.item.implicitHeight : 0)

    Loader {
        id: body
        y: row.spaceBefore
        width: row.width
        sourceComponent: ({
            "section": sectionHeader, "tableHeader": tableHeader, "tableRow": tableRow,
            "cards": cards, "compact": compactRow, "emptyGroup": emptyGroup
        })[row.kind]
    }

    Component {
        id: sectionHeader
        GroupSectionHeader {
            list: row.list
            macsPage: row.macsPage
            sectionKey: row.sectionKey
            groupID: row.groupID
            title: row.title
            count: row.count
            alerts: row.alerts
            collapsed: row.collapsed
        }
    }
    Component {
        id: tableHeader
        MacsTableHeader { list: row.list }
    }
    Component {
        id: tableRow
        MacTableRow { mac: row.mac; last: row.last; list: row.list; macsPage: row.macsPage }
    }
    Component {
        id: cards
        Row {
            spacing: 14
            readonly property real cardWidth: (row.width - 14 * (row.list.gridColumns - 1)) / row.list.gridColumns
            Repeater {
                model: row.macs
                MacGridCard {
                    required property var modelData
                    width: parent.cardWidth
                    mac: modelData
                    list: row.list
                    macsPage: row.macsPage
                }
            }
        }
    }
    Component {
        id: compactRow
        MacCompactRow { mac: row.mac; list: row.list; macsPage: row.macsPage }
    }
    Component {
        id: emptyGroup
        Text {
            objectName: "emptyGroupText"
            leftPadding: 4
            rightPadding: 4
            text: "No Macs in this group yet. Right-click a Mac and choose Move to Group."
            font.pixelSize: 12
            color: Theme.textTertiary
        }
    }
}
