import QtQuick
import VintrelRemote.Theme
import VintrelRemote.OverviewView
import VintrelRemote.AccountView

// One row of the overview's list, by its kind, `gap` points below the row
// before it and inset by the page's 28-point margins.
Item {
    id: row
    required property string kind
    required property real gap
    required property string title
    required property string detail
    required property string groupID
    required property bool hasAction
    required property var items
    required property Item page

    readonly property var look: page?.look ?? ({})
    readonly property var texts: look.texts ?? ({})
    height: gap + (content.item ? content.item.height : 0)

    Loader {
        id: content
        x: 28
        y: row.gap
        width: row.width - 56
        sourceComponent: ({
            header: header, joins: joins, gettingStarted: gettingStarted, tiles: tiles, macsHeader: macsHeader,
            groupTitle: groupTitle, cards: cards, nearbyTitle: nearbyTitle, nearby: nearby
        })[row.kind]
    }

    Component {
        id: header
        PageHeader {
            objectName: "overviewHeader"
            title: row.look.greeting ?? ""
            subtitle: row.texts.subtitle ?? ""
            FleetHealthPill {
                look: row.look.pill ?? ({})
                hint: row.texts.alertsHint ?? ""
                onShowAlerts: row.page.root.go("alerts")
            }
        }
    }
    Component {
        id: joins
        PendingJoinsStrip {
            model: JoinsModel {
                account: row.page.root.accountController
                console: row.page.root.console
            }
        }
    }
    Component {
        id: gettingStarted
        GettingStarted {
            texts: row.texts
            steps: row.look.steps ?? []
            onAddMac: row.page.root.showingAddMac = true
        }
    }
    Component {
        id: tiles
        SummaryTiles {
            tiles: row.look.tiles ?? []
            columns: row.look.tileColumns ?? 4
            onShowAlerts: row.page.root.go("alerts")
        }
    }
    Component {
        id: macsHeader
        MacsHeader {
            title: row.texts.macs ?? ""
            action: row.texts.viewAsList ?? ""
            onViewAsList: row.page.root.go("macs")
        }
    }
    Component {
        id: groupTitle
        GroupTitle {
            title: row.title
            detail: row.detail
            hasAction: row.hasAction
            help: row.texts.groupHelp ?? ""
            onShowGroup: row.page.root.showGroup(row.groupID)
        }
    }
    Component {
        id: cards
        CardRow {
            console: row.page.root.console
            macIDs: row.items
            columns: row.look.cardColumns ?? 1
            cellWidth: row.look.cardWidth ?? 300
            onOpened: macID => row.page.root.runMacMenu(macID, "open", "")
            onMenuRequested: macID => row.page.macMenuRequested(macID)
        }
    }
    Component {
        id: nearbyTitle
        Eyebrow { objectName: "nearbyTitle"; text: row.texts.nearby ?? "" }
    }
    Component {
        id: nearby
        Row {
            objectName: "nearbyRow"
            spacing: 12
            Repeater {
                model: row.items
                NearbyCell {
                    required property string modelData
                    width: row.look.nearbyWidth ?? 240
                    name: modelData
                    detail: row.texts.nearbyDetail ?? ""
                    action: row.texts.add ?? ""
                    onAdd: row.page.root.showingAddMac = true
                }
            }
        }
    }
}
