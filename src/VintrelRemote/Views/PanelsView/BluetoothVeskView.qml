import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.PanelsView

// The Bluetooth panel: what is connected with its batteries, a warning for
// the low ones, and the paired devices that are away.
ColumnLayout {
    id: panel
    property alias macID: bluetooth.macID
    property alias console: bluetooth.console

    spacing: 16
    BluetoothPanelModel { id: bluetooth; objectName: "bluetoothModel" }
    Component.onCompleted: bluetooth.reload()

    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        RefreshButton {
            loading: bluetooth.loading
            updated: bluetooth.updated
            onClicked: bluetooth.reload()
        }
    }
    LoadStatus { look: bluetooth.loadLook; error: bluetooth.loadError; onRetry: bluetooth.reload() }
    Headline { visible: !!bluetooth.headline.text; look: bluetooth.headline }
    BluetoothDevicesCard { visible: bluetooth.hasReport; panel: bluetooth }
}
