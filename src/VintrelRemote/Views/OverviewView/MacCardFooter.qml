import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// The last line of a Mac card: a problem, the uptime or why it is offline,
// then the live network rates while it is online. The problem's label and
// the rates are made only while shown: a fleet's first screen of cards is
// made within one frame, and at start-up no Mac is online yet.
RowLayout {
    id: footer
    // A problem, the uptime or why it is offline.
    property string text
    // Whether the text is a problem, shown with a triangle in `issueColor`.
    property bool issue
    property color issueColor: Theme.warning
    property bool rates
    property string rateIn
    property string rateOut
    spacing: 10

    Text {
        objectName: "cardFooter"
        visible: !footer.issue
        Layout.fillWidth: true
        text: footer.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: Theme.points(11.5)
        color: Theme.textSecondary
    }
    // Each part stands where its label would, under the label's name, and
    // says whether the label cuts its text short.
    Loader {
        objectName: "cardIssue"
        readonly property bool truncated: item?.truncated ?? false
        active: footer.issue
        visible: active
        Layout.fillWidth: true
        sourceComponent: CompactLabel {
            icon: "exclamationmark.triangle.fill"
            text: footer.text
            color: footer.issueColor
        }
    }
    Item { Layout.minimumWidth: 6; visible: footer.rates }
    Loader {
        objectName: "rateIn"
        readonly property bool truncated: item?.truncated ?? false
        active: footer.rates
        visible: active
        sourceComponent: CompactLabel {
            icon: "arrow.down"
            text: footer.rateIn
        }
    }
    Loader {
        objectName: "rateOut"
        readonly property bool truncated: item?.truncated ?? false
        active: footer.rates
        visible: active
        sourceComponent: CompactLabel {
            icon: "arrow.up"
            text: footer.rateOut
        }
    }
}
