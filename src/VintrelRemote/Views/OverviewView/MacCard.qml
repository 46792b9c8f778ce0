import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// A live card of one Mac: who it is and its status, CPU, memory and disk,
// the recent CPU course, and one footer line. A click opens the Mac's
// dashboard; a right-click asks for its context menu.
Item {
    id: card
    objectName: "macCard"
    required property QtObject console
    required property string macID
    signal opened()
    signal menuRequested()
    readonly property bool hovering: hover.hovered

    implicitHeight: column.implicitHeight + 36
    height: implicitHeight

    MacCardModel {
        id: cardModel
        console: card.console
        macID: card.macID
    }

    SoftShadow {
        anchors.fill: chrome
        anchors.margins: -spill
        visible: opacity > 0
        opacity: card.hovering ? 1 : 0
        color: Qt.rgba(0, 0, 0, 0.12)
        blur: 12
        offsetY: 4
        cornerRadius: 14
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    Rectangle {
        id: chrome
        anchors.fill: parent
        radius: 14
        color: card.hovering ? Theme.surfaceAlt : Theme.surface
        border.width: 1
        border.color: card.hovering ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5) : Theme.border
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 14
        MacCardHeader {
            Layout.fillWidth: true
            symbol: cardModel.symbol
            name: cardModel.name
            subtitle: cardModel.subtitle
            statusKind: cardModel.statusKind
        }
        RowLayout {
            objectName: "metrics"
            Layout.fillWidth: true
            spacing: 14
            opacity: cardModel.online ? 1 : 0.3
            MiniMetric { Layout.fillWidth: true; Layout.preferredWidth: 1; label: cardModel.metricLabels[0]; fraction: cardModel.cpu }
            MiniMetric { Layout.fillWidth: true; Layout.preferredWidth: 1; label: cardModel.metricLabels[1]; fraction: cardModel.memory }
            MiniMetric { Layout.fillWidth: true; Layout.preferredWidth: 1; label: cardModel.metricLabels[2]; fraction: cardModel.disk }
        }
        Sparkline {
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            values: cardModel.trail
            maximum: 1
            filled: true
            lineWidth: 1.5
            color: cardModel.trailColor
            opacity: cardModel.online ? 1 : 0.45
        }
        MacCardFooter {
            Layout.fillWidth: true
            text: cardModel.footer
            issue: cardModel.footerIssue
            issueColor: cardModel.footerColor
            rates: cardModel.showRates
            rateIn: cardModel.rateIn
            rateOut: cardModel.rateOut
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: card.opened()
    }
    TabStop {
        cornerRadius: 14
        onPressed: card.opened()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: card.menuRequested()
    }
    Accessible.role: Accessible.Button
    Accessible.name: cardModel.name
    Accessible.onPressAction: opened()
}
