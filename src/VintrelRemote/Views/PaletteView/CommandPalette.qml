import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.PaletteView

// The command palette over the whole window: a dimmed backdrop that closes it
// and the panel with the search field and the entries.
Item {
    id: palette
    objectName: "commandPalette"
    // The root model, untyped: this module does not import the root view's.
    required property QtObject root
    // 0 hidden to 1 shown, as the window brings it in and takes it away.
    property real shown: 1

    PaletteModel {
        id: entries
        console: palette.root.console
        text: search.text
    }
    readonly property alias model: entries

    Rectangle {
        objectName: "paletteBackdrop"
        anchors.fill: parent
        color: "black"
        opacity: 0.35
        MouseArea {
            anchors.fill: parent
            onClicked: entries.close()
        }
    }

    SoftShadow {
        x: panel.x - spill
        y: panel.y - spill
        width: panel.width + 2 * spill
        height: panel.height + 2 * spill
        color: Qt.rgba(0, 0, 0, 0.35)
        blur: 40
        offsetY: 18
        cornerRadius: 16
        scale: panel.scale
    }
    Rectangle {
        id: panel
        objectName: "palettePanel"
        // Wider than its 620 points where the window has room, so that the
        // field's prompt shows its example filters whole.
        width: Math.max(620, Math.min(search.implicitWidth, palette.width - 80))
        height: column.implicitHeight
        x: (palette.width - width) / 2
        y: 90
        scale: 0.98 + 0.02 * palette.shown
        radius: 16
        color: Theme.surface
        border.color: Theme.border
        border.width: 1
        // Clicks on the panel stay on the panel.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            width: parent.width

            PaletteSearchRow {
                id: search
                width: parent.width
                onUp: entries.up()
                onDown: entries.down()
                onAccepted: entries.runHighlighted()
                onDismissed: entries.close()
            }
            Rectangle { width: parent.width; height: 1; color: Theme.border }
            Text {
                objectName: "nothingMatches"
                visible: entries.count === 0
                width: parent.width
                padding: 24
                text: entries.emptyText
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            ListView {
                id: list
                objectName: "paletteList"
                visible: entries.count > 0
                width: parent.width
                height: Math.min(380, contentHeight + 16)
                topMargin: 8
                bottomMargin: 8
                clip: true
                model: entries
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                // The highlighted row stays in the middle of what shows.
                Connections {
                    target: entries
                    function onHighlightedChanged() { list.positionViewAtIndex(entries.highlighted, ListView.Center) }
                }
                delegate: PaletteRow {
                    width: ListView.view.width
                    onChosen: row => entries.run(row)
                }
            }
        }
    }
}
