import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The ports panel: what listens where, a filter, and freeing a port (gently,
// then by force when the Mac says the holder still runs).
ColumnLayout {
    id: panel
    property alias macID: ports.macID
    property alias console: ports.console

    spacing: 12
    PortsPanelModel {
        id: ports
        onOfferChanged: confirming ? freeSheet.open() : freeSheet.close()
    }

    RowLayout {
        Layout.fillWidth: true
        SearchBox {
            objectName: "portsFilter"
            prompt: "Filter by port or process"
            onTextChanged: ports.filter = text
        }
        Item { Layout.fillWidth: true }
        Text { objectName: "portsCount"; text: ports.countText; font.pixelSize: 12; color: Theme.textSecondary }
    }
    TableBox {
        columns: [{ title: "PORT", width: 80 }, { title: "PROTOCOL", width: 80 }, { title: "ADDRESS", width: 150 },
                  { title: "PROCESS", width: 0 }, { title: "PID", width: 70 }, { title: "", width: 90 }]
        Text {
            visible: ports.emptyText !== ""
            Layout.margins: 12
            text: ports.emptyText
            font.pixelSize: 13
            color: Theme.textTertiary
        }
        Repeater {
            model: ports.rows
            PortRow { Layout.fillWidth: true; host: ports }
        }
    }
    TipButton {
        objectName: "forceOffer"
        visible: ports.forceOffer !== ""
        text: ports.forceOffer
        destructive: true
        onClicked: ports.askToForce()
    }
    ConfirmSheet {
        id: freeSheet
        objectName: "freeConfirmation"
        icon: "xmark.octagon.fill"
        title: ports.dialog.title ?? ""
        message: ports.dialog.message ?? ""
        confirmTitle: ports.dialog.confirm ?? ""
        destructive: ports.dialog.destructive ?? false
        onConfirmed: ports.confirm()
        onClosed: ports.cancel()
    }
}
