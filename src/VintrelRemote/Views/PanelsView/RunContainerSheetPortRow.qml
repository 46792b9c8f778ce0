import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// One published port: the Mac's port, the container's, the protocol, and
// the button that removes exactly this row.
RowLayout {
    id: row
    required property var modelData   // key, host, container, proto
    required property int index
    required property QtObject form

    objectName: "portRow" + index
    spacing: 8
    FieldChrome {
        objectName: "hostField"
        Layout.preferredWidth: 96
        placeholderText: "This Mac"
        text: row.modelData.host
        onTextChanged: row.form.setHost(row.modelData.key, text)
    }
    Icon { name: "arrow.right"; size: 11; color: Theme.textTertiary }
    FieldChrome {
        objectName: "containerField"
        Layout.preferredWidth: 96
        placeholderText: "Container"
        text: row.modelData.container
        onTextChanged: row.form.setContainer(row.modelData.key, text)
    }
    SegmentedChoice {
        objectName: "protoChoice"
        compact: true
        options: [{ value: "tcp", title: "TCP" }, { value: "udp", title: "UDP" }]
        selection: row.modelData.proto
        onActivated: value => row.form.setProto(row.modelData.key, value)
    }
    Item { Layout.fillWidth: true; implicitHeight: 1 }
    Icon {
        objectName: "removePort"
        name: "minus.circle.fill"
        size: 16
        color: Theme.textTertiary
        Accessible.ignored: false
        Accessible.role: Accessible.Button
        Accessible.name: "Remove this port"
        ToolTip.visible: hover.hovered
        ToolTip.text: "Remove this port"
        ToolTip.delay: 600
        HoverHandler { id: hover }
        TapHandler { onTapped: row.form.removePort(row.modelData.key) }
    }
}
