import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A yes/no question. Escape and "Cancel" close it without confirming; the
// confirm button confirms, then closes. Return confirms only a question that
// destroys nothing.
Sheet {
    id: sheet
    required property string icon
    required property string title
    required property string message
    required property string confirmTitle
    property bool destructive: false
    signal confirmed()

    function confirm() {
        sheet.confirmed()
        sheet.close()
    }

    SheetChrome {
        icon: sheet.icon
        title: sheet.title
        tint: Theme[Indicators.confirmRole(sheet.destructive)]
        sheetWidth: 420
        focus: true
        Keys.onReturnPressed: if (Indicators.returnConfirms(sheet.destructive)) sheet.confirm()
        Keys.onEnterPressed: if (Indicators.returnConfirms(sheet.destructive)) sheet.confirm()

        Text {
            Layout.fillWidth: true
            text: sheet.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            SecondaryButton {
                objectName: "cancelButton"
                text: "Cancel"
                focusPolicy: Qt.NoFocus
                onClicked: sheet.close()
            }
            PrimaryButton {
                objectName: "confirmButton"
                text: sheet.confirmTitle
                destructive: sheet.destructive
                focusPolicy: Qt.NoFocus
                onClicked: sheet.confirm()
            }
        }
    }
}
