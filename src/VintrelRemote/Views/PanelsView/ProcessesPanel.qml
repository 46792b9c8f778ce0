import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The processes panel: the Mac's whole list, asked for again 5 s after each
// answer while shown, filtered, sorted and cut to 200 rows.
ColumnLayout {
    id: panel
    property alias macID: processes.macID
    property alias console: processes.console

    spacing: 12
    ProcessesPanelModel { id: processes; objectName: "processesModel"; active: panel.visible }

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
    TableBox {
        visible: processes.hasList
        columns: [{ title: "PROCESS", width: 0 }, { title: "PID", width: 70 }, { title: "USER", width: 100 },
                  { title: "CPU", width: 70, trailing: true }, { title: "MEMORY", width: 90, trailing: true },
                  { title: "RUNNING", width: 90, trailing: true }, { title: "", width: 90 }]
        Repeater {
            model: processes.rows
            ProcessRow {
                Layout.fillWidth: true
                host: processes
                onMenuAsked: index => { processes.chooseRow(index); rowMenu.popup() }
            }
        }
    }
    Text {
        visible: processes.hasList
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "CPU is the decaying average ps reports. Showing up to 200; filter to find others. Click a process to see where it came from and whether it is safe to end."
        font.pixelSize: 12
        color: Theme.textTertiary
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
