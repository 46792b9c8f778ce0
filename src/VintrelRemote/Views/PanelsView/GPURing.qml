import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// One ring: the figure in its middle, the title and caption under it. A ring
// without its own colour takes the level colour.
ColumnLayout {
    id: item
    required property var ring   // title, fraction, role, value, caption

    objectName: "ring_" + ring.title
    spacing: 4
    Accessible.role: Accessible.Indicator
    Accessible.name: ring.title + ", " + ring.value + ", " + ring.caption

    RingGauge {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 104
        Layout.preferredHeight: 104
        Layout.bottomMargin: 6
        fraction: item.ring.fraction
        tint: item.ring.role !== "" ? Theme[item.ring.role] : undefined
        lineWidth: 9
        LiveNumber {
            objectName: "ringValue"
            anchors.fill: parent
            anchors.margins: 10
            value: item.ring.value
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            font.pixelSize: 18
            font.weight: Font.DemiBold
            font.family: Theme.roundedFamily
            color: Theme.label
        }
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: item.ring.title
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.label
    }
    Text {
        objectName: "ringCaption"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: item.ring.caption
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.textSecondary
    }
}
