import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// Download and upload over the real interfaces, their recent trail on one
// scale, and the interfaces moving data.
Card {
    id: networkCard
    required property var card
    fill: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14
        CardTitle { title: "Network"; icon: "network"; note: "All interfaces" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            Stat { Layout.fillWidth: true; Layout.preferredWidth: 1; label: "\u2193 Download"; value: networkCard.card.download ?? ""; valueColor: Theme.accent }
            Stat { Layout.fillWidth: true; Layout.preferredWidth: 1; label: "\u2191 Upload"; value: networkCard.card.upload ?? ""; valueColor: Theme.violet }
        }
        Item {
            Layout.fillWidth: true
            height: 70
            Sparkline { anchors.fill: parent; values: networkCard.card.downloadTrail ?? []; maximum: networkCard.card.peak ?? 1; color: Theme.accent; filled: true }
            Sparkline { anchors.fill: parent; values: networkCard.card.uploadTrail ?? []; maximum: networkCard.card.peak ?? 1; color: Theme.violet }
            // On the card's colour, so the trail's lines pass behind it.
            Rectangle {
                anchors.right: parent.right
                anchors.rightMargin: -4
                width: peak.implicitWidth + 8
                height: peak.implicitHeight + 2
                radius: 4
                color: Theme.surface
                Text {
                    id: peak
                    objectName: "peak"
                    anchors.centerIn: parent
                    text: networkCard.card.peakText ?? ""
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: Theme.textTertiary
                }
            }
        }
        ColumnLayout {
            visible: (networkCard.card.interfaces ?? []).length > 0
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: (networkCard.card.interfaces ?? []).length
                RowLayout {
                    required property int index
                    readonly property var modelData: networkCard.card.interfaces[index] ?? ({ name: "", rates: "" })
                    Layout.fillWidth: true
                    Text { text: modelData.name; textFormat: Text.PlainText; font.pixelSize: 11; font.family: "monospace"; color: Theme.textSecondary }
                    Item { Layout.fillWidth: true }
                    Text { text: modelData.rates; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.textTertiary }
                }
            }
        }
    }
}
