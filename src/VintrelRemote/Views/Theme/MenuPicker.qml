import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// A pop-up menu picker at its natural size: the chosen entry's text and a
// chevron; the menu marks the chosen entry and reports a choice by index.
// `separatorBefore` puts a line above that entry (none when -1).
Button {
    id: picker
    required property var entries
    property int currentIndex: -1
    property int separatorBefore: -1
    property int titleWeight: Font.Normal
    signal chosen(int index)

    font.pixelSize: 13
    leftPadding: 12
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    hoverEnabled: false
    onClicked: menu.popup(picker, 0, picker.height + 2)

    contentItem: RowLayout {
        spacing: 8
        Text {
            objectName: "pickerText"
            text: picker.currentIndex >= 0 && picker.currentIndex < picker.entries.length ? picker.entries[picker.currentIndex] : ""
            textFormat: Text.PlainText
            font.pixelSize: picker.font.pixelSize
            font.weight: picker.titleWeight
            color: Theme.label
        }
        Item { Layout.fillWidth: true }
        Icon {
            name: "chevron.up.chevron.down"
            size: 10
            color: Theme.textTertiary
        }
    }
    background: Rectangle {
        radius: 8
        color: picker.down ? Theme.hover : Theme.surface
        border.color: Theme.border
        border.width: 1
    }

    Menu {
        id: menu
        objectName: "pickerMenu"
        Repeater {
            model: picker.entries
            delegate: MenuItem {
                required property var modelData
                required property int index
                text: modelData
                checkable: true
                checked: index === picker.currentIndex
                onTriggered: picker.chosen(index)
                topInset: index === picker.separatorBefore ? 9 : 0
                topPadding: index === picker.separatorBefore ? 13 : 4
                Rectangle {
                    visible: index === picker.separatorBefore
                    x: 6
                    y: 4
                    width: parent.width - 12
                    height: 1
                    color: Theme.divider
                }
            }
        }
    }
    FocusRing { shown: picker.visualFocus; cornerRadius: 8 }
}
