import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One volume: name and kind, used share, its bar, sizes and, where the Mac
// measures it, its rates.
ColumnLayout {
    id: volume
    required property var modelData
    spacing: 8
    Item { implicitHeight: 0 }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon { name: volume.modelData.icon; size: 14; color: Theme.textSecondary }
        // A long name gives way: the kind and the share stay in sight.
        Text {
            Layout.fillWidth: true
            // Whole points: a layout that rounds a fraction down elides a name that fits.
            Layout.preferredWidth: Math.ceil(implicitWidth)
            Layout.maximumWidth: Math.ceil(implicitWidth)
            text: volume.modelData.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 13; font.weight: Font.DemiBold
            color: Theme.label
        }
        Pill {
            visible: volume.modelData.pill !== ""
            text: volume.modelData.pill
            textColor: Theme.accentStrong
            background: Theme.accentSoft
        }
        Item { Layout.fillWidth: true }
        PercentLabel { fraction: volume.modelData.fraction }
    }
    UsageBar { Layout.fillWidth: true; fraction: volume.modelData.fraction; barHeight: 7 }
    RowLayout {
        Layout.fillWidth: true
        Text { Layout.fillWidth: true; text: volume.modelData.sizes; font.pixelSize: 12; color: Theme.textSecondary }
        Text { text: volume.modelData.available; font.pixelSize: 12; color: Theme.textSecondary }
    }
    DiskRates {
        Layout.fillWidth: true
        visible: volume.modelData.hasRates
        read: volume.modelData.read
        write: volume.modelData.write
        device: volume.modelData.device
    }
    Item { implicitHeight: 0 }
}
