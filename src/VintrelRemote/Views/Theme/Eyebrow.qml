import QtQuick
import VintrelRemote.Theme

// The small section label of every screen ("MACS"): 10.5 points, semibold,
// tracked 0.7, in the secondary text colour. The text comes as shown.
Text {
    textFormat: Text.PlainText
    font.pointSize: Theme.points(10.5)
    font.weight: Font.DemiBold
    font.letterSpacing: 0.7
    color: Theme.textSecondary
}
