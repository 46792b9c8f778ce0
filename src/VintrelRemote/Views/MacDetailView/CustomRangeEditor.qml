import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import VintrelRemote.Theme

// Picks a start and an end, or "until now", within the last 30 days.
Popup {
    id: editor
    objectName: "customRangeEditor"
    required property var history
    // Under the Custom segment, its right edge on the segment's; the margins
    // push it inside the window wherever the segment lies.
    x: parent ? parent.width - width : 0
    y: parent ? parent.height + 6 : 0
    margins: 12
    width: 320
    padding: 16
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The hour and minute fields take the theme's colours from here.
    palette.base: Theme.surfaceAlt
    palette.text: Theme.label
    palette.button: Theme.surface
    palette.buttonText: Theme.label
    palette.mid: Theme.hover
    palette.dark: Theme.border

    property var limits: ({})
    readonly property string problem: history.editorProblem(from.value, to.value, untilNow.checked)
    onAboutToShow: {
        limits = history.editorStart()
        from.value = limits.from
        to.value = limits.to
        untilNow.checked = limits.untilNow
    }
    function show() {
        if (problem !== "") return
        history.applyCustom(from.value, untilNow.checked ? 0 : to.value)
        close()
    }

    background: Rectangle { radius: 10; color: Theme.surface; border.color: Theme.border }

    contentItem: ColumnLayout {
        spacing: 12
        // Holds the keys while the editor is open, so Return presses "Show";
        // the fields pass a Return on to here.
        focus: true
        Keys.onReturnPressed: editor.show()
        Keys.onEnterPressed: editor.show()
        Text { text: "Custom range"; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.label }
        DateTimeField { id: from; label: "From"; Layout.fillWidth: true; minimum: editor.limits.earliest ?? 0; maximum: editor.limits.latest ?? 0 }
        ThemedCheckBox { id: untilNow; objectName: "untilNow"; text: "Until now" }
        DateTimeField { id: to; label: "To"; visible: !untilNow.checked; Layout.fillWidth: true; minimum: editor.limits.earliest ?? 0; maximum: editor.limits.latest ?? 0 }
        Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: editor.history.recordedNote; font.pixelSize: 11; color: Theme.textSecondary }
        Text { objectName: "rangeProblem"; visible: editor.problem !== ""; text: editor.problem; font.pixelSize: 11; color: Theme.critical }
        RowLayout {
            Item { Layout.fillWidth: true }
            SecondaryButton { text: "Cancel"; onClicked: editor.close() }
            PrimaryButton { objectName: "showRange"; text: "Show"; enabled: editor.problem === ""; onClicked: editor.show() }
        }
    }
}
