import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// The place of the Macs waiting to join the account, under the header; the
// page gives it a row only while some wait. Each waiting Mac by its name.
ColumnLayout {
    id: place
    objectName: "pendingJoins"
    required property string heading
    required property var joins
    spacing: 12

    Eyebrow { text: place.heading }
    Repeater {
        model: place.joins
        Card {
            required property var modelData
            padding: 14
            Text {
                text: modelData.name ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.label
            }
        }
    }
}
