import QtQuick
import QtQuick.Controls.Basic
import VintrelRemote.Theme
import VintrelRemote.ActivityView

// The activity page: what this console did to its Macs, newest first.
Item {
    id: page
    objectName: "activityPage"
    // The root model, untyped: this module does not import the root view's.
    required property QtObject root

    ActivityModel {
        id: activity
        objectName: "activityModel"
        console: page.root.console
    }
    // For tests and pictures.
    readonly property alias model: activity

    ListView {
        id: list
        objectName: "activityList"
        anchors.fill: parent
        topMargin: 36
        bottomMargin: 28
        model: activity.rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        delegate: CardSlice {
            id: row
            required property string kind
            required property var fields
            objectName: "activitySlice:" + kind
            x: 28
            width: list.width - 56
            Loader {
                width: parent.width
                sourceComponent: ({ header: header, empty: empty, entry: entry })[row.kind]
            }
            Component {
                id: header
                PageHeader {
                    objectName: "pageHeader"
                    title: "Activity"
                    subtitle: "Actions this console took on your Macs. Each Mac keeps its own log too."
                }
            }
            Component {
                id: empty
                EmptyState {
                    objectName: "activityEmpty"
                    icon: "clock.arrow.circlepath"
                    title: "Nothing yet"
                    message: "When you free a port or quit a process on a Mac, it is listed here."
                }
            }
            Component {
                id: entry
                ActivityRow { entry: row.fields.entry }
            }
        }
    }
}
