import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.MacsView

// The Macs screen: header with filter and layout picker, then every paired
// Mac by group in one list of flat rows worked out by the model.
Item {
    id: page
    objectName: "macsPage"
    required property QtObject root
    property alias layout: macsModel.layout
    // A row's or a section's context menu; the menus are built where they live.
    signal macMenuRequested(string macID)
    signal groupMenuRequested(string groupID)

    MacsListModel {
        id: macsModel
        console: page.root.console
        preferences: page.root.preferences
        width: listView.width - 56
    }

    PageHeader {
        id: header
        objectName: "pageHeader"
        x: 28
        y: 36
        width: parent.width - 56
        title: "Macs"
        subtitle: macsModel.subtitle
        Row {
            spacing: 10
            FilterField {
                // 240 points at least, wider while the window has room for
                // the whole prompt with its example filters.
                width: Math.max(240, Math.min(implicitWidth, header.trailingRoom - 3 * parent.spacing
                                                              - picker.width - newGroup.width - addMac.width))
                anchors.verticalCenter: parent.verticalCenter
                console: page.root.console
            }
            LayoutPicker {
                id: picker
                anchors.verticalCenter: parent.verticalCenter
                model: macsModel
            }
            SecondaryButton {
                id: newGroup
                objectName: "newGroupButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "New Group"
                icon.name: "folder.badge.plus"
                ToolTip.visible: hovered
                ToolTip.text: "Make a group of Macs, for example Home or Build machines"
                onClicked: macsModel.newGroup()
            }
            PrimaryButton {
                id: addMac
                objectName: "addMacButton"
                anchors.verticalCenter: parent.verticalCenter
                text: "Add a Mac"
                icon.name: "plus"
                onClicked: macsModel.addMac()
            }
        }
    }

    EmptyState {
        objectName: "noMacs"
        visible: macsModel.content === "noMacs"
        anchors.top: header.bottom
        anchors.topMargin: 18
        width: parent.width
        icon: "macmini"
        title: "No Macs yet"
        message: "On the Mac you want to add, open Vintrel \u25b8 Settings \u25b8 Remote management and choose Add to my account."
        PrimaryButton {
            objectName: "addMacEmptyButton"
            text: "Add a Mac\u2026"
            onClicked: macsModel.addMac()
        }
    }
    EmptyState {
        objectName: "noMatch"
        visible: macsModel.content === "noMatch"
        anchors.top: header.bottom
        anchors.topMargin: 18
        width: parent.width
        icon: "magnifyingglass"
        title: "No Macs match"
        message: "Try a name, or a filter like cpu>80 or port:3000."
    }

    ListView {
        id: listView
        objectName: "macsList"
        visible: macsModel.content === "list"
        anchors.top: header.bottom
        anchors.topMargin: 18
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: macsModel
        reuseItems: true
        // Rows kept beyond the edges would take every update the shown ones
        // take; a reused row is cheap to place on scrolling.
        cacheBuffer: 0
        bottomMargin: 28
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        delegate: MacsListRow {
            x: 28
            width: listView.width - 56
            list: macsModel
            macsPage: page
        }
    }
}
