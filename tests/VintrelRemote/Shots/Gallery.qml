import QtQuick
import QtQuick.Layouts
import VintrelRemote.Theme

// Every shared component once, on the window background.
Rectangle {
    id: gallery
    property string look
    color: Theme.background

    ColumnLayout {
        x: 28
        y: 24
        width: gallery.width - 56
        spacing: 18

        PageHeader {
            Layout.fillWidth: true
            title: "Components"
            subtitle: "The " + Theme.colorTheme + " theme, " + (Theme.dark ? "dark" : "light")
            Pill { text: "3 online"; icon: "bolt.fill"; textColor: Theme.good; background: Qt.rgba(Theme.good.r, Theme.good.g, Theme.good.b, 0.14) }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 3
            columnSpacing: 14
            rowSpacing: 14

            Card {
                Layout.preferredWidth: 1
                CardTitle { title: "Levels"; icon: "gauge.with.dots.needle.33percent"; note: "now" }
                Item { implicitHeight: 10 }
                Repeater {
                    model: [undefined, 0, 0.42, 0.7, 0.93, 1.3]
                    RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 10
                        PercentLabel { fraction: modelData; Layout.preferredWidth: 44 }
                        UsageBar { fraction: modelData; Layout.fillWidth: true }
                    }
                }
                Item { implicitHeight: 6 }
                UsageBar { fraction: 0.95; tint: Theme.violet; Layout.fillWidth: true }
            }

            Card {
                Layout.preferredWidth: 1
                CardTitle { title: "Rings and trails"; note: "60 s" }
                Item { implicitHeight: 10 }
                RowLayout {
                    spacing: 14
                    Repeater {
                        model: [undefined, 0.35, 0.78, 1.2]
                        RingGauge {
                            required property var modelData
                            fraction: modelData
                            width: 54; height: 54; lineWidth: 6
                            PercentLabel { anchors.centerIn: parent; fraction: parent.parent.fraction; size: 11 }
                        }
                    }
                }
                Item { implicitHeight: 12 }
                Sparkline {
                    Layout.fillWidth: true; implicitHeight: 44
                    values: [0.2, 0.35, 0.3, 0.6, 0.55, 0.8, 0.4, 0.45, 0.7, 0.65]
                    maximum: 1; filled: true; color: Theme.accent
                }
                Sparkline {
                    Layout.fillWidth: true; implicitHeight: 30
                    values: [3, 5, 2, 8, 6, 9, 4, 7]
                    color: Theme.violet; lineWidth: 1.5
                }
            }

            Card {
                Layout.preferredWidth: 1
                CardTitle { title: "Status" }
                Item { implicitHeight: 6 }
                Repeater {
                    model: [["offline", "", ""], ["offline", "The Mac refused the connection.", ""], ["connecting", "", ""],
                            ["online", "", "localNetwork"], ["online", "", "relay"]]
                    RowLayout {
                        required property var modelData
                        spacing: 6
                        StatusDot { kind: modelData[0]; reason: modelData[1]; route: modelData[2]; size: 6 }
                        Text { text: parent.children[0].look.text; font.pixelSize: 12; color: Theme.textSecondary; textFormat: Text.PlainText }
                    }
                }
                RowLayout {
                    spacing: 6
                    LiveDot { color: Theme.good }
                    Text { text: "Live"; font.pixelSize: 12; color: Theme.textSecondary }
                }
            }

            Card {
                Layout.preferredWidth: 1
                CardTitle { title: "Figures"; icon: "desktopcomputer" }
                RowLayout {
                    spacing: 24
                    Layout.topMargin: 10
                    Stat { label: "CPU"; value: "42%"; valueColor: Theme.accent }
                    Stat { label: "Memory"; value: "71%"; valueColor: Theme.warning }
                    Stat { label: "Disk"; value: "93%"; valueColor: Theme.critical }
                }
                InfoRow { label: "Model"; value: "Mac mini (M2 Pro, 2023)" }
                InfoRow { label: "Address"; value: "192.0.2.14:7200"; mono: true; dot: Theme.good }
                InfoRow { label: "Note"; value: "A value longer than the row wraps onto further lines, each aligned to the trailing edge." }
            }

            Card {
                Layout.preferredWidth: 1
                CardTitle { title: "Buttons and choices" }
                Flow {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    spacing: 8
                    PrimaryButton { text: "Add a Mac" }
                    PrimaryButton { text: "Remove"; destructive: true }
                    PrimaryButton { text: "Disabled"; enabled: false }
                    SecondaryButton { text: "Open" }
                    SecondaryButton { text: "Quit"; destructive: true }
                    SecondaryButton { text: "Compact"; compact: true }
                    SecondaryButton { text: "Off"; compact: true; enabled: false }
                }
                SegmentedChoice {
                    Layout.topMargin: 12
                    options: [{ value: "table", title: "Table" }, { value: "grid", title: "Grid" }, { value: "compact", title: "Compact" }]
                    selection: "grid"
                }
                SegmentedChoice {
                    Layout.topMargin: 8
                    compact: true
                    options: [{ value: 1, title: "1 h" }, { value: 24, title: "24 h" }, { value: 720, title: "30 d" }]
                    selection: 1
                }
                FieldChrome { Layout.fillWidth: true; Layout.topMargin: 12; placeholderText: "Search Macs" }
                SearchBox { Layout.topMargin: 8; prompt: "Filter by name, PID or user" }
                HoverRow {
                    Layout.fillWidth: true; Layout.topMargin: 8
                    implicitHeight: 30
                    Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "A hover row"; font.pixelSize: 13; color: Theme.label }
                }
            }

            Card {
                Layout.preferredWidth: 1
                padding: 0
                EmptyState {
                    icon: "tray"
                    title: "No alerts"
                    message: "Alerts appear here when a Mac is busy, short of memory or disk space, or goes offline."
                    SecondaryButton { text: "Edit Rules"; compact: true }
                }
            }
        }

        RowLayout {
            spacing: 18
            Layout.alignment: Qt.AlignTop
            SheetChrome {
                icon: "trash"
                title: "Remove this image?"
                tint: Theme[Indicators.confirmRole(true)]
                Text { Layout.fillWidth: true; text: "The image is deleted from the Mac. Containers that use it stop."; wrapMode: Text.Wrap; font.pixelSize: 13; color: Theme.textSecondary }
                RowLayout {
                    Layout.fillWidth: true; spacing: 8
                    Item { Layout.fillWidth: true }
                    SecondaryButton { text: "Cancel" }
                    PrimaryButton { text: "Remove"; destructive: true }
                }
            }
            SheetChrome {
                icon: "checkmark.circle"
                title: "Report an issue"
                subtitle: "Tell us what went wrong; the end of the connection log can go with it."
                tint: Theme[Indicators.confirmRole(false)]
                FieldChrome { Layout.fillWidth: true; text: "you@example.com" }
                RowLayout {
                    Layout.fillWidth: true; spacing: 8
                    Item { Layout.fillWidth: true }
                    SecondaryButton { text: "Cancel" }
                    PrimaryButton { text: "Send" }
                }
            }
        }
    }
}
