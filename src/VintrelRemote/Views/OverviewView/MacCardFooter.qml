import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// The last line of a Mac card: a problem, the uptime or why it is offline,
// then the live network rates while it is online.
RowLayout {
    id: footer
    required property var look
    spacing: 10

    Text {
        objectName: "cardFooter"
        visible: !(footer.look.footerIssue ?? false)
        Layout.fillWidth: true
        text: footer.look.footer ?? ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: Theme.points(11.5)
        color: Theme.textSecondary
    }
    CompactLabel {
        objectName: "cardIssue"
        visible: footer.look.footerIssue ?? false
        Layout.fillWidth: true
        icon: "exclamationmark.triangle.fill"
        text: footer.look.footer ?? ""
        color: footer.look.footerColor ?? Theme.warning
    }
    Item { Layout.minimumWidth: 6; visible: footer.look.showRates ?? false }
    CompactLabel {
        objectName: "rateIn"
        visible: footer.look.showRates ?? false
        icon: "arrow.down"
        text: footer.look.rateIn ?? ""
    }
    CompactLabel {
        objectName: "rateOut"
        visible: footer.look.showRates ?? false
        icon: "arrow.up"
        text: footer.look.rateOut ?? ""
    }
}
