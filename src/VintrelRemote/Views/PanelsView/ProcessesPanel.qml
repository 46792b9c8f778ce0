import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The processes panel: the Mac's whole list, asked for again 5 s after each
// answer while shown, filtered, sorted and cut to 200 rows. It scrolls as
// one list, intro and all, so that only the rows in sight are made, and a
// new list every 5 s changes only those.
ListView {
    id: panel
    property alias macID: processes.macID
    property alias console: processes.console
    required property string introName
    required property string introQuestion
    readonly property real inner: width - leftMargin - rightMargin
    readonly property var columns: [{ title: "PROCESS", width: 0 }, { title: "PID", width: 70 }, { title: "USER", width: 100 },
                                    { title: "CPU", width: 70, trailing: true }, { title: "MEMORY", width: 90, trailing: true },
                                    { title: "RUNNING", width: 90, trailing: true }, { title: "", width: 90 }]

    objectName: "panelScroller"
    clip: true
    leftMargin: 20
    rightMargin: 20
    topMargin: 20
    bottomMargin: 20
    boundsBehavior: Flickable.StopAtBounds
    // Only the rows in sight take a new list; rows scrolled in are reused.
    cacheBuffer: 0
    reuseItems: true
    ScrollBar.vertical: ScrollBar {}
    ProcessesPanelModel { id: processes; objectName: "processesModel"; active: panel.visible }
    model: processes.rows

    header: ColumnLayout {
        readonly property real captionY: caption.y
        width: panel.inner
        spacing: 12
        PanelIntro { name: panel.introName; question: panel.introQuestion; Layout.bottomMargin: 4 }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SearchBox {
                objectName: "processesFilter"
                prompt: "Filter by name, PID or user"
                onTextChanged: processes.filter = text
            }
            SegmentedChoice {
                objectName: "sortChoice"
                options: processes.sorts
                selection: processes.sort
                onActivated: value => processes.sort = value
            }
            Item { Layout.fillWidth: true }
            Text { objectName: "processCount"; text: processes.countText; font.pixelSize: 12; color: Theme.textSecondary }
        }
        PanelLoadStatus {
            look: processes.loadLook
            error: processes.loadError
            onRetry: processes.retry()
        }
        // The table's top; its rows are the list's own.
        TableCaption {
            id: caption
            visible: processes.hasList
            Layout.fillWidth: true
            Layout.leftMargin: 1
            Layout.rightMargin: 1
            Layout.topMargin: 1
            columns: panel.columns
        }
    }
    delegate: ProcessRow {
        x: 1
        width: panel.inner - 2
        host: processes
        onMenuAsked: index => { processes.chooseRow(index); rowMenu.popup() }
    }
    footer: Item {
        visible: processes.hasList
        width: panel.inner
        height: visible ? note.implicitHeight + 14 : 0
        Text {
            id: note
            y: 14
            width: parent.width
            wrapMode: Text.Wrap
            text: "CPU is the decaying average ps reports. Showing up to 200; filter to find others. Click a process to see where it came from and whether it is safe to end."
            font.pixelSize: 12
            color: Theme.textTertiary
        }
    }
    // The table's box, behind its caption and rows.
    Rectangle {
        parent: panel.contentItem
        visible: processes.hasList
        z: -1
        y: panel.headerItem ? panel.headerItem.y + panel.headerItem.captionY - 1 : 0
        width: panel.inner
        height: 32 + panel.count * 44
        radius: 12
        color: Theme.surface
        border.color: Theme.border
    }

    // Acts on the process its row showed when it opened, wherever that has moved since.
    Menu {
        id: rowMenu
        objectName: "processMenu"
        MenuItem { text: "Inspect\u2026"; enabled: processes.canInspect; onTriggered: processes.inspectChosen() }
        MenuItem { text: "Quit"; enabled: processes.actionsAllowed; onTriggered: processes.quitChosen(false) }
        MenuItem { text: "Force Quit"; enabled: processes.actionsAllowed; onTriggered: processes.quitChosen(true) }
    }
    QuitConfirmation { host: processes }
    ProcessInspector { host: processes }
}
