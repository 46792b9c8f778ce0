import QtQuick

// Tab and Backtab through a list's rows in the order they stand. A list
// makes only the rows near its view, and in no fixed order, so the window's
// own order would skip the rows beyond them or jump back and forth; this one
// makes the next rows as it goes, and leaves the list at its ends for what
// stands before or after it in the window.
Item {
    id: order
    required property ListView list
    readonly property bool holds: within(Window.activeFocusItem)

    Shortcut {
        sequences: ["Tab"]
        enabled: order.holds
        onActivated: order.move(true)
    }
    Shortcut {
        sequences: ["Backtab", "Shift+Tab"]
        enabled: order.holds
        onActivated: order.move(false)
    }

    function within(item) {
        for (let at = item; at; at = at.parent)
            if (at === list.contentItem) return true
        return false
    }
    // What takes the focus in the rows made, by row and in each row in its
    // own order.
    function stops() {
        const byRow = []
        const walk = (item, row) => {
            if (!item.visible || !item.enabled) return
            if (item.activeFocusOnTab) byRow[row].push({ item: item, row: row })
            for (let i = 0; i < item.children.length; ++i) walk(item.children[i], row)
        }
        const made = list.contentItem.children
        for (let i = 0; i < made.length; ++i) {
            const row = list.indexAt(made[i].x + 1, made[i].y + made[i].height / 2)
            if (row < 0) continue
            byRow[row] = byRow[row] ?? []
            walk(made[i], row)
        }
        return [].concat(...byRow.filter(stops => stops !== undefined))
    }
    function move(forward) {
        const current = Window.activeFocusItem
        const step = forward ? 1 : -1
        for (let turn = 0; turn <= list.count; ++turn) {
            const all = stops()
            const at = all.findIndex(stop => stop.item === current)
            if (at < 0) break
            const next = all[at + step]
            const until = next ? next.row : forward ? list.count : -1
            let missing = -1
            for (let row = all[at].row + step; (forward ? row < until : row > until) && missing < 0; row += step)
                if (!list.itemAtIndex(row)) missing = row
            if (missing < 0) {
                if (next) next.item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                else break
                return
            }
            list.positionViewAtIndex(missing, ListView.Contain)
            list.forceLayout()
        }
        leave(current, forward)
    }
    function leave(from, forward) {
        let next = from
        for (let i = 0; i < 1000 && next; ++i) {
            next = next.nextItemInFocusChain(forward)
            if (next && next !== list && !within(next)) {
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }
}
