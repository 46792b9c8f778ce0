import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.AccountView

// A short report to support: the form, then the thanks. A fresh sheet per
// opening starts from the defaults.
Item {
    id: sheet
    required property QtObject account
    signal done()
    readonly property ReportModel model: report
    implicitWidth: report.sent ? thanks.implicitWidth : form.implicitWidth
    implicitHeight: report.sent ? thanks.implicitHeight : form.implicitHeight

    ReportModel {
        id: report
        account: sheet.account
    }

    SheetChrome {
        id: thanks
        objectName: "reportThanks"
        visible: report.sent
        icon: "checkmark"
        title: "Report sent"
        tint: Theme.good
        sheetWidth: 460
        focus: visible
        Keys.onReturnPressed: sheet.done()
        Keys.onEnterPressed: sheet.done()
        Text {
            Layout.fillWidth: true
            text: report.thanks
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            PrimaryButton {
                objectName: "reportDone"
                text: "Done"
                onClicked: sheet.done()
            }
        }
    }

    ReportForm {
        id: form
        visible: !report.sent
        model: report
        onCancelled: sheet.done()
    }
}
