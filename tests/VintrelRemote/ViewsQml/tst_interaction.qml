import QtQuick
import QtTest
import VintrelRemote.Theme

// Sheets, segmented choices and hover rows under the keyboard and the pointer.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: confirmComponent
        ConfirmSheet {
            icon: "trash"
            title: "Remove this image?"
            message: "The image is deleted from the Mac."
            confirmTitle: "Remove"
        }
    }
    Component {
        id: choiceComponent
        SegmentedChoice {
            options: [{ value: "table", title: "Table" }, { value: "grid", title: "Grid" }, { value: "compact", title: "Compact" }]
            selection: "grid"
        }
    }
    Component {
        id: hoverComponent
        HoverRow {
            radius: 10
            width: 200
            height: 40
        }
    }
    SignalSpy { id: confirmSpy; signalName: "confirmed" }
    SignalSpy { id: activatedSpy; signalName: "activated" }

    TestCase {
        name: "Interaction"
        when: windowShown

        function openSheet(destructive) {
            const sheet = createTemporaryObject(confirmComponent, root, { destructive: destructive })
            confirmSpy.clear()
            confirmSpy.target = sheet
            sheet.open()
            tryCompare(sheet, "opened", true)
            return sheet
        }

        function test_escape_cancels_either_kind() {
            for (const destructive of [false, true]) {
                const sheet = openSheet(destructive)
                keyClick(Qt.Key_Escape)
                tryCompare(sheet, "visible", false)
                compare(confirmSpy.count, 0)
            }
        }

        function test_return_confirms_a_harmless_question_once() {
            const sheet = openSheet(false)
            keyClick(Qt.Key_Return)
            compare(confirmSpy.count, 1)
            tryCompare(sheet, "visible", false)
        }

        function test_return_never_confirms_a_destructive_question() {
            const sheet = openSheet(true)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            compare(confirmSpy.count, 0)
            verify(sheet.opened)
            const confirm = findChild(sheet.contentItem, "confirmButton")
            compare(confirm.destructive, true)
            mouseClick(confirm)
            compare(confirmSpy.count, 1)
            tryCompare(sheet, "visible", false)
        }

        function test_cancel_button_closes_without_confirming() {
            const sheet = openSheet(false)
            mouseClick(findChild(sheet.contentItem, "cancelButton"))
            tryCompare(sheet, "visible", false)
            compare(confirmSpy.count, 0)
        }

        function test_destructive_tint() {
            const sheet = openSheet(true)
            compare(Theme[Indicators.confirmRole(true)], Theme.critical)
            compare(Theme[Indicators.confirmRole(false)], Theme.accent)
            sheet.close()
        }

        function test_choosing_a_segment_sets_the_selection() {
            const choice = createTemporaryObject(choiceComponent, root)
            activatedSpy.clear()
            activatedSpy.target = choice
            verify(findChild(choice, "segment1").selected)
            mouseClick(findChild(choice, "segment2"))
            compare(choice.selection, "compact")
            compare(activatedSpy.count, 1)
            mouseClick(findChild(choice, "segment2"))
            compare(activatedSpy.count, 2, "choosing the chosen segment still reports it")
            choice.selection = "list"
            for (let i = 0; i < 3; ++i) verify(!findChild(choice, "segment" + i).selected)
        }

        function test_empty_choice_is_only_its_frame() {
            const choice = createTemporaryObject(choiceComponent, root, { options: [] })
            compare(choice.implicitWidth, 6)
            compare(choice.implicitHeight, 32)
        }

        function test_hover_row_lights_up_under_the_pointer() {
            const row = createTemporaryObject(hoverComponent, root, { x: 100, y: 100 })
            const highlight = findChild(row, "highlight")
            compare(highlight.opacity, 0)
            mouseMove(row, 20, 20)
            tryCompare(row, "hovering", true)
            tryCompare(highlight, "opacity", 1)
            compare(highlight.color, Theme.hover)
            mouseMove(root, 5, 5)
            tryCompare(highlight, "opacity", 0)
        }
    }
}
