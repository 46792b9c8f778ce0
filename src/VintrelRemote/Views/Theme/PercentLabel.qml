import QtQuick
import VintrelRemote.Theme

// A whole percentage, coloured by level when `colored`; an em dash for no reading.
LiveNumber {
    id: label
    required property var fraction
    property real size: 13
    property int weight: Font.DemiBold
    property bool colored: true

    value: Format.percent(fraction)
    font.pixelSize: size
    font.weight: weight
    font.family: Theme.roundedFamily
    color: Theme[Indicators.percentRole(fraction, colored)]
}
