import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// How full one volume is, what is free or purgeable, and how fast it is read
// and written; a picker when the Mac has several volumes.
Card {
    id: diskCard
    required property var card
    required property var dashboard
    fill: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14
        CardTitle {
            title: "Disk"
            icon: "internaldrive"
            ComboBox {
                id: volumePicker
                objectName: "volumePicker"
                visible: diskCard.card.picker ?? false
                implicitHeight: 24
                font.pixelSize: 11
                model: (diskCard.card.volumes ?? []).map(v => v.name)
                currentIndex: (diskCard.card.volumes ?? []).findIndex(v => v.path === diskCard.card.shownPath)
                onActivated: index => diskCard.dashboard.selectedPath = diskCard.card.volumes[index].path
                contentItem: Text {
                    leftPadding: 8
                    rightPadding: 20
                    text: parent.displayText
                    textFormat: Text.PlainText
                    font: parent.font
                    color: Theme.label
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 6
                    color: Theme.surfaceAlt
                    border.color: Theme.border
                    FocusRing { shown: volumePicker.visualFocus; cornerRadius: 6 }
                }
            }
            Text {
                visible: !(diskCard.card.picker ?? false) && text !== ""
                text: diskCard.card.shownName ?? ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.textTertiary
            }
        }
        RowLayout {
            Layout.fillWidth: true
            PercentLabel { fraction: diskCard.card.fraction; size: 26; weight: Font.Bold }
            Item { Layout.fillWidth: true }
            Text { text: diskCard.card.sizes ?? ""; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.textSecondary }
        }
        UsageBar { Layout.fillWidth: true; fraction: diskCard.card.fraction; barHeight: 8 }
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            Stat { Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Available"; value: diskCard.card.available ?? "" }
            Stat { Layout.fillWidth: true; Layout.preferredWidth: 1; label: "Purgeable"; value: diskCard.card.purgeable ?? "" }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            Stat { Layout.fillWidth: true; Layout.preferredWidth: 1; label: "\u2193 Read"; value: diskCard.card.read ?? ""; valueColor: Theme.teal }
            Stat { Layout.fillWidth: true; Layout.preferredWidth: 1; label: "\u2191 Write"; value: diskCard.card.write ?? ""; valueColor: Theme.warning }
        }
        Text {
            objectName: "diskCaption"
            visible: text !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: diskCard.card.caption ?? ""
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.textTertiary
        }
    }
}
