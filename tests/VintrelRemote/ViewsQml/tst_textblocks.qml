import QtQuick
import QtTest
import VintrelRemote.Theme

// Text blocks, labels and the sheet frame lay out as their screens expect.
Item {
    id: root
    width: 600
    height: 500

    Component { id: infoComponent; InfoRow { width: 300; label: "Address"; value: "192.0.2.14:7200" } }
    Component { id: emptyComponent; EmptyState { width: 600; icon: "tray"; title: "No alerts"; message: "Nothing needs you." } }
    Component { id: chromeComponent; SheetChrome { icon: "trash"; title: "Remove?" } }
    Component { id: pillComponent; Pill { text: "3 online" } }
    Component { id: statComponent; Stat { label: "CPU"; value: "42%" } }

    TestCase {
        name: "TextBlocks"
        when: windowShown

        function test_info_row_dot_and_mono() {
            const row = createTemporaryObject(infoComponent, root)
            const value = findChild(row, "value")
            verify(!findChild(row, "dot").visible)
            compare(value.font.pixelSize, 13)
            compare(value.textFormat, TextEdit.PlainText)
            const plainRight = value.x + value.width
            row.dot = Theme.good
            row.mono = true
            verify(findChild(row, "dot").visible)
            compare(value.font.pixelSize, 12)
            compare(value.x + value.width, plainRight, "the value keeps to the trailing edge")
            row.value = "A value longer than the row wraps onto further lines, each aligned to the trailing edge."
            verify(value.lineCount > 1)
            verify(value.x + value.width <= row.width)
        }

        function test_empty_state_wraps_within_420_points() {
            const empty = createTemporaryObject(emptyComponent, root)
            empty.message = "A message much longer than one line of the empty state, so that it has to wrap within the column. ".repeat(3)
            const column = empty.children[0]
            verify(column.children.length >= 4)
            for (let i = 0; i < column.children.length; ++i) verify(column.children[i].width <= 420)
            compare(column.width, 420)
        }

        function test_sheet_chrome_without_subtitle() {
            const chrome = createTemporaryObject(chromeComponent, root)
            compare(chrome.width, 420)
            compare(chrome.color, Theme.background)
            const title = findChild(chrome, "sheetTitle")
            const badgeMiddle = 22 + 18
            const titleMiddle = title.mapToItem(chrome, 0, 0).y + title.height / 2
            verify(Math.abs(titleMiddle - badgeMiddle) <= 1, "a one-line title sits level with the badge")
        }

        function test_pill_and_stat() {
            const pill = createTemporaryObject(pillComponent, root)
            compare(pill.radius, pill.height / 2)
            const stat = createTemporaryObject(statComponent, root)
            compare(stat.children[1].text, "42%")
            stat.value = "43%"
            compare(stat.children[1].text, "43%")
        }
    }
}
