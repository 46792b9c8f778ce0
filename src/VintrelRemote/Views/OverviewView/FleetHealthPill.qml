import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.OverviewView

// The fleet's health in one phrase at the right of the header, over its
// pulsing rings; while Macs need attention, a button to the alerts.
Item {
    id: pill
    objectName: "healthPill"
    // From OverviewModel.page.pill.
    required property var look
    property string hint
    signal showAlerts()
    readonly property bool hovering: hover.hovered && (look.opensAlerts ?? false)

    implicitWidth: capsule.width
    implicitHeight: capsule.height

    HealthRings {
        objectName: "healthRings"
        visible: pill.look.hasRings ?? false
        x: -marginX
        y: -marginY
        width: capsule.width + 2 * marginX
        height: capsule.height + 2 * marginY
        color: pill.look.ringColor ?? "transparent"
        reduceMotion: Theme.reduceMotion
        windowActive: pill.Window.active
        Accessible.ignored: true
    }

    Rectangle {
        id: capsule
        width: content.implicitWidth + 24
        height: content.implicitHeight + 12
        radius: height / 2
        color: Theme.surface
        border.width: 1
        border.color: pill.hovering ? Qt.rgba(pill.look.hoverBorder.r, pill.look.hoverBorder.g, pill.look.hoverBorder.b, 0.7)
                                    : (pill.look.border ?? Theme.border)

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                visible: pill.look.dot === "still"
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: Theme.textTertiary
            }
            LiveDot {
                visible: pill.look.dot === "live"
                anchors.verticalCenter: parent.verticalCenter
                color: pill.look.color ?? Theme.good
            }
            Icon {
                visible: pill.look.warningIcons ?? false
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.triangle.fill"
                size: 11
                color: pill.look.color ?? Theme.warning
            }
            Text {
                objectName: "pillText"
                anchors.verticalCenter: parent.verticalCenter
                text: pill.look.text ?? ""
                textFormat: Text.PlainText
                font.pointSize: Theme.points(12.5)
                font.weight: Font.DemiBold
                color: pill.look.color ?? Theme.textSecondary
            }
            Icon {
                objectName: "chevron"
                visible: pill.look.warningIcons ?? false
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.right"
                size: 9
                color: pill.look.color ?? Theme.warning
                opacity: pill.hovering ? 1 : 0.6
            }
        }
    }

    HoverHandler { id: hover; enabled: pill.look.opensAlerts ?? false }
    TapHandler {
        enabled: pill.look.opensAlerts ?? false
        onTapped: pill.showAlerts()
    }
    TabStop {
        active: pill.look.opensAlerts ?? false
        cornerRadius: capsule.radius
        onPressed: pill.showAlerts()
    }
    ToolTip.visible: pill.hovering
    ToolTip.text: pill.look.help ?? ""
    Accessible.role: (look.opensAlerts ?? false) ? Accessible.Button : Accessible.StaticText
    Accessible.name: look.accessibleName ?? ""
    Accessible.description: (look.opensAlerts ?? false) ? hint : ""
    Accessible.onPressAction: if (look.opensAlerts) showAlerts()
}
