import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme

// The small on/off switch in the accent colour. It shows `isOn` and
// reports a flip through `flipped`; the caller stores the new state, which
// comes back through `isOn`.
Switch {
    id: toggle
    property bool isOn: false
    signal flipped(bool on)
    checked: isOn
    onToggled: {
        const on = checked
        checked = Qt.binding(() => toggle.isOn)
        flipped(on)
    }
    padding: 0
    spacing: 0
    text: ""
    implicitWidth: 32
    implicitHeight: 18
    indicator: Rectangle {
        x: 0
        y: (toggle.height - height) / 2
        implicitWidth: 32
        implicitHeight: 18
        radius: 9
        color: toggle.checked ? Theme.accent : Theme.track
        opacity: toggle.enabled ? 1 : 0.4
        Rectangle {
            x: toggle.checked ? parent.width - width - 2 : 2
            y: 2
            width: 14
            height: 14
            radius: 7
            color: toggle.checked ? Theme.onAccent : "white"
            border.color: Theme.border
            border.width: toggle.checked ? 0 : 1
            Behavior on x { NumberAnimation { duration: Theme.reduceMotion ? 0 : 120 } }
        }
        FocusRing { shown: toggle.visualFocus; cornerRadius: 9 }
    }
    contentItem: Item {}
}
