import QtQuick
import VintrelRemote.Theme

// A small drawing of a console window in fixed greys with the live theme's
// accents: `mode` "light", "dark", or "system" (the light window above the
// diagonal from the top trailing to the bottom leading corner, the dark one
// below it).
Canvas {
    id: mini
    property string mode: "light"
    readonly property var accents: [Theme.accent, Theme.accentEnd, Theme.violet]
    onAccentsChanged: requestPaint()
    onModeChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    function grey(level) { return Qt.rgba(level, level, level, 1) }
    function rounded(ctx, x, y, w, h, r) {
        ctx.beginPath()
        ctx.roundedRect(x, y, w, h, r, r)
        ctx.fill()
    }
    function window(ctx, dark) {
        const bar = grey(dark ? 0.22 : 0.85)
        ctx.fillStyle = grey(dark ? 0.06 : 0.97)
        ctx.fillRect(0, 0, width, height)
        // The sidebar: the brand square and four bars.
        const sidebarWidth = 40
        ctx.fillStyle = grey(dark ? 0.04 : 0.93)
        ctx.fillRect(0, 0, sidebarWidth, height)
        const gradient = ctx.createLinearGradient(8, 0, 20, 0)
        gradient.addColorStop(0, accents[0])
        gradient.addColorStop(1, accents[1])
        ctx.fillStyle = gradient
        rounded(ctx, 8, 8, 12, 12, 2)
        ctx.fillStyle = bar
        for (let index = 0; index < 4; ++index) rounded(ctx, 8, 25 + 9 * index, 24, 4, 1.5)
        // The content: a title bar and two cards.
        const left = sidebarWidth + 8
        rounded(ctx, left, 8, 44, 6, 1.5)
        const cardWidth = (width - left - 8 - 6) / 2
        for (let card = 0; card < 2; ++card) {
            const x = left + card * (cardWidth + 6)
            ctx.fillStyle = grey(dark ? 0.11 : 1)
            rounded(ctx, x, 20, cardWidth, 25, 4)
            ctx.strokeStyle = bar
            ctx.lineWidth = 0.5
            ctx.beginPath()
            ctx.roundedRect(x + 0.25, 20.25, cardWidth - 0.5, 24.5, 4, 4)
            ctx.stroke()
            ctx.fillStyle = bar
            rounded(ctx, x + 6, 26, 20, 3, 1.5)
            ctx.fillStyle = card === 0 ? accents[0] : accents[2]
            rounded(ctx, x + 6, 33, Math.min(card === 0 ? 30 : 22, cardWidth - 12), 4, 2)
        }
    }
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        // The tile's rounded frame.
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, 9, 9)
        ctx.clip()
        window(ctx, mode === "dark")
        if (mode !== "system") return
        ctx.save()
        ctx.beginPath()
        ctx.moveTo(width, 0)
        ctx.lineTo(width, height)
        ctx.lineTo(0, height)
        ctx.closePath()
        ctx.clip()
        window(ctx, true)
        ctx.restore()
    }
}
