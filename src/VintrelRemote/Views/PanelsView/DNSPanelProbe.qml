import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// A server's last test: nothing, a spinner while it runs, or the answer (or
// the reason there is none) in its colour.
RowLayout {
    id: probe
    required property var look   // probe ("nothing", "running", "line"), icon, text, role
    readonly property color tint: Theme[look.role ?? "textSecondary"]
    objectName: "probe"
    spacing: 4
    visible: look.probe !== "nothing"

    Spinner { visible: probe.look.probe === "running"; size: 12 }
    Icon {
        visible: probe.look.probe === "line" && probe.look.icon !== ""
        name: probe.look.icon !== "" ? probe.look.icon : "tray"
        size: 12
        color: probe.tint
    }
    Text {
        objectName: "probeText"
        visible: probe.look.probe === "line"
        text: probe.look.text ?? ""
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: 12
        color: probe.tint
    }
}
