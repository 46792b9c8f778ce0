import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// How another Mac comes under this console: three steps and Done, which
// Return presses anywhere in the sheet.
Rectangle {
    id: sheet
    signal done()
    implicitWidth: 440
    implicitHeight: column.implicitHeight + 44
    width: 440
    color: Theme.background
    radius: 12
    focus: true
    Keys.onReturnPressed: sheet.done()
    Keys.onEnterPressed: sheet.done()

    component Step: RowLayout {
        id: step
        required property int number
        required property string text
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 18
            height: 18
            radius: 9
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2)
            Text {
                anchors.centerIn: parent
                text: step.number
                font.pixelSize: 12
                font.bold: true
                color: Theme.label
            }
        }
        Text {
            Layout.fillWidth: true
            text: step.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.label
        }
    }

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: sheet.width - 44
        spacing: 16
        RowLayout {
            spacing: 8
            Icon { name: "plus.circle"; size: 17; color: Theme.accent }
            Text {
                objectName: "sheetTitle"
                text: "Add a Mac"
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.label
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            Step { number: 1; text: "On the Mac, open Vintrel ▸ Settings ▸ Remote management and turn it on." }
            Step { number: 2; text: "Choose Add to my account… and sign in to this account in the browser that opens." }
            Step { number: 3; text: "Approve the Mac here when Vintrel Remote asks." }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            PrimaryButton {
                objectName: "doneButton"
                text: "Done"
                onClicked: sheet.done()
            }
        }
    }
}
