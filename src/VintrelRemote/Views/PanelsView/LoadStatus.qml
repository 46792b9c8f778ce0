import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// Stands in for a panel's data: "Asking the Mac…" before any value, the
// failure with "Try again" after one; nothing once data is on screen.
Card {
    id: status
    required property string look   // asking, failed, nothing
    property string error
    signal retry()

    objectName: "loadStatus"
    visible: look !== "nothing"
    padding: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Spinner { visible: status.look === "asking"; size: 14 }
        Icon {
            visible: status.look === "failed"
            name: "exclamationmark.triangle.fill"
            size: 14
            color: Theme.warning
        }
        Text {
            Layout.fillWidth: true
            text: status.look === "failed" ? status.error : "Asking the Mac\u2026"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: status.look === "failed" ? Theme.label : Theme.textSecondary
        }
        SecondaryButton {
            objectName: "tryAgain"
            visible: status.look === "failed"
            text: "Try again"
            onClicked: status.retry()
        }
    }
}
