import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// The icon, the two-line title and the subtitle at the top of the welcome screen.
ColumnLayout {
    spacing: 18

    Item {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 76
        implicitHeight: 76
        SoftShadow {
            anchors.fill: parent
            anchors.margins: -spill
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
            blur: 24
            offsetY: 8
            cornerRadius: 17
        }
        AppIcon { size: 76 }
    }
    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 4
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Every Mac you look after,"
            font.pixelSize: 40
            font.weight: Font.Bold
            font.letterSpacing: -1.2
            color: Theme.label
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            GradientText {
                text: "live"
                font.pixelSize: 40
                font.weight: Font.Bold
                font.letterSpacing: -1.2
                startColor: Theme.accent
                endColor: Theme.violet
                width: implicitWidth
                height: implicitHeight
            }
            Text {
                text: ", in one window."
                font.pixelSize: 40
                font.weight: Font.Bold
                font.letterSpacing: -1.2
                color: Theme.label
            }
        }
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 520
        Layout.fillWidth: true
        text: "Sign in to Vintrel Remote to see CPU, memory, disks and network for each of your Macs, every second, end-to-end encrypted."
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 15
        color: Theme.textSecondary
    }
}
