import QtQuick
import QtTest
import QtQuick.Layouts
import VintrelRemote.Theme

// The shared components: palette, formats, cards, indicators and buttons.
Item {
    id: root
    width: 600
    height: 400

    Component { id: cardComponent; Card { padding: 18; Rectangle { objectName: "inner"; implicitWidth: 40; implicitHeight: 20 } } }
    Component {
        id: hiddenTitleComponent
        ColumnLayout {
            width: 420
            property alias card: card
            property alias title: title
            Card {
                id: card
                visible: false
                ColumnLayout {
                    Layout.fillWidth: true
                    CardTitle { id: title; title: "Devices"; icon: "dot.radiowaves.left.and.right" }
                }
            }
        }
    }
    Component { id: percentComponent; PercentLabel { fraction: undefined } }
    Component { id: barComponent; UsageBar { width: 200; barHeight: 6; fraction: undefined } }
    Component { id: ringComponent; RingGauge { width: 40; height: 40; fraction: undefined } }
    Component { id: dotComponent; StatusDot { kind: "offline"; size: 6 } }
    Component { id: liveComponent; LiveDot {} }
    Component { id: primaryComponent; PrimaryButton { text: "Go" } }
    Component { id: secondaryComponent; SecondaryButton { text: "Later" } }
    Component { id: iconComponent; Icon { name: "chevron.right" } }
    Component { id: sparkComponent; Sparkline { width: 100; height: 40; values: [] } }
    Component { id: appIconComponent; AppIcon { size: 48 } }
    Component { id: searchComponent; SearchBox { prompt: "Filter by port or process" } }
    Component {
        id: shadowComponent
        Rectangle {
            property alias shadow: shadow
            width: 120
            height: 120
            color: "white"
            // 100 points with a spill of 24: the shape is the middle 52.
            SoftShadow { id: shadow; x: 10; y: 10; width: 100; height: 100; visible: false; color: "black"; blur: 12 }
        }
    }

    TestCase {
        name: "Components"
        when: windowShown

        function cleanup() {
            Theme.colorTheme = "website"
            Theme.appearance = "light"
            Theme.reduceMotion = false
        }

        function test_icon_tint_data() {
            return [
                { tag: "solid", color: "#3a7bd5", hex: "3a7bd5", opacity: 1 },
                // The label colour is translucent black: not red ("d90000").
                { tag: "translucent label", color: "#d9000000", hex: "000000", opacity: 0.85 },
                { tag: "translucent white", color: "#80ffffff", hex: "ffffff", opacity: 0.5 },
            ]
        }
        function test_icon_tint(data) {
            const icon = createTemporaryObject(iconComponent, root, { color: data.color })
            const image = icon.children[0]
            verify(String(image.source).endsWith("/chevron.right/" + data.hex), image.source)
            fuzzyCompare(image.opacity, data.opacity, 0.01)
        }

        // Its panel's data brings the note and shows the card in one go.
        function test_aNoteThatArrivesWhileTheCardIsHiddenSitsAtTheEnd() {
            const holder = createTemporaryObject(hiddenTitleComponent, root)
            const card = holder.card
            wait(20)
            holder.title.note = "3 connected"
            card.visible = true
            wait(50)
            compare(geometry.faults(card), [])
            const note = findChild(holder, "cardNote")
            compare(note.text, "3 connected")
            compare(note.x + note.width, holder.title.width, "flush with the card's end")
        }

        function test_palette_follows_theme_and_appearance() {
            Theme.appearance = "dark"
            compare(Theme.surface, Qt.color("#111714"))
            compare(Theme.border, Qt.color("#222826"))
            Theme.colorTheme = "classic"
            compare(Theme.surface, Qt.color("#151518"))
            compare(Theme.onAccent, Qt.color("#ffffff"))
            Theme.appearance = "light"
            compare(Theme.surface, Qt.color("#ffffff"))
            Theme.colorTheme = "Ocean"
            compare(Theme.colorTheme, "website")
            compare(Theme[Indicators.metricRole("cpu")], Theme[Indicators.metricRole("networkIn")])
            compare(Theme[Indicators.metricRole("gpu")], Theme[Indicators.metricRole("diskRead")])
        }

        function test_formats() {
            compare(Format.percent(undefined), "\u2014")
            compare(Format.percent(null), "\u2014")
            compare(Format.percent(0.125), "13%")
            compare(Format.percent(-0.25), "0%")
            compare(Format.relative(undefined, new Date()), "Never")
            const now = new Date()
            compare(Format.relative(new Date(now.getTime() - 9900), now), "Just now")
        }

        function test_card_is_as_wide_as_offered_and_as_tall_as_content() {
            const card = createTemporaryObject(cardComponent, root, { width: 300 })
            compare(card.implicitHeight, 20 + 36)
            const inner = findChild(card, "inner")
            compare(inner.mapToItem(card, 0, 0).x, 18)
            compare(inner.mapToItem(card, 0, 0).y, 18)
            compare(card.color, Theme.surface)
            compare(card.border.color, Theme.border)
        }

        function test_percent_label_colours() {
            const label = createTemporaryObject(percentComponent, root)
            compare(label.text, "\u2014")
            compare(label.color, Theme.textTertiary)
            label.colored = false
            compare(label.color, Theme.textTertiary)
            label.fraction = 0.95
            compare(String(label.color), String(Theme.label), "the primary label colour")
            label.colored = true
            compare(label.color, Theme.critical)
            compare(label.text, "95%")
        }

        function test_usage_bar_fill() {
            Theme.reduceMotion = true
            const bar = createTemporaryObject(barComponent, root)
            const fill = findChild(bar, "fill")
            compare(fill.width, 0)
            bar.fraction = 0
            compare(fill.width, 6)
            bar.fraction = 1.3
            compare(fill.width, 200)
            compare(fill.color, Theme.critical)
            bar.tint = Theme.violet
            compare(fill.color, Theme.violet)
        }

        function test_ring_without_reading_draws_only_the_track() {
            Theme.reduceMotion = true
            const ring = createTemporaryObject(ringComponent, root)
            compare(ring.shown, 0)
            ring.fraction = 1.2
            compare(ring.shown, 1)
        }

        function test_status_dot() {
            const dot = createTemporaryObject(dotComponent, root)
            compare(dot.width, 12)
            compare(findChild(dot, "halo").visible, false)
            compare(dot.look.text, "Offline")
            dot.kind = "online"
            dot.route = "relay"
            compare(dot.width, 12)
            compare(findChild(dot, "halo").visible, true)
            compare(dot.look.text, "Connected through the relay")
            dot.route = "localNetwork"
            compare(dot.look.text, "Connected over the local network")
            dot.kind = "connecting"
            compare(Theme[dot.look.role], Theme.warning)
        }

        function test_live_dot_is_still_when_motion_is_reduced() {
            Theme.reduceMotion = true
            const live = createTemporaryObject(liveComponent, root)
            compare(live.phase, 1)
            compare(findChild(live, "ring").opacity, 0)
        }

        // The setup script installs the rounded face: without it every
        // rounded figure would quietly fall back to the default one.
        function test_rounded_figures_have_their_face() {
            const percent = createTemporaryObject(percentComponent, root, { fraction: 0.42 })
            compare(percent.fontInfo.family, Theme.roundedFamily)
            verify(percent.fontInfo.weight >= Font.DemiBold, "semibold figures take its bold face")
        }

        function test_buttons_draw_their_symbol_before_the_text() {
            const plain = createTemporaryObject(secondaryComponent, root)
            verify(!findChild(plain, "buttonSymbol").visible)
            const marked = createTemporaryObject(primaryComponent, root, { "icon.name": "plus" })
            const symbol = findChild(marked, "buttonSymbol")
            verify(symbol.visible)
            compare(symbol.name, "plus")
            compare(symbol.color, Theme.onAccent)
            verify(marked.implicitWidth > createTemporaryObject(primaryComponent, root).implicitWidth)
        }

        function test_button_opacity() {
            const primary = createTemporaryObject(primaryComponent, root)
            compare(primary.opacity, 1)
            primary.enabled = false
            compare(primary.opacity, 0.4)
            const secondary = createTemporaryObject(secondaryComponent, root)
            secondary.enabled = false
            compare(secondary.opacity, 0.45)
            secondary.enabled = true
            secondary.destructive = true
            compare(secondary.contentItem.color, Theme.critical)
            compare(secondary.background.color, Theme.surface)
        }

        // One value draws nothing; two or more draw a line across the box in
        // the given colour, the highest value a point below the top.
        function test_sparkline_needs_two_values() {
            const spark = createTemporaryObject(sparkComponent, root, { color: "#ff0000" })
            const red = pixel => pixel.r > 0.8 && pixel.g < 0.3
            const painted = image => {
                let count = 0
                for (let x = 0; x < 100; x += 5) count += red(image.pixel(x, 1)) ? 1 : 0
                return count
            }
            spark.values = [3]
            compare(spark.pointCount, 0)
            waitForRendering(spark)
            compare(painted(grabImage(spark)), 0)
            spark.values = [3, 3, 3]
            compare(spark.pointCount, 3)
            waitForRendering(spark)
            const line = grabImage(spark)
            compare(painted(line), 20)
            const below = line.pixel(50, 30)
            verify(below.r === below.g, "not filled unless asked: " + below)
            spark.filled = true
            waitForRendering(spark)
            const filled = grabImage(spark).pixel(50, 30)
            verify(filled.r > filled.g, "the soft fill under the line: " + filled)
        }

        function test_app_icon_is_the_desktop_drawing() {
            const icon = createTemporaryObject(appIconComponent, root)
            tryCompare(icon, "status", Image.Ready)
            compare(icon.width, 48)
            // The green face, not an empty or broken image.
            const face = grabImage(icon).pixel(24, 6)
            verify(face.g > face.r && face.g > face.b, face)
        }

        function test_a_hidden_shadow_is_painted_once_it_shows() {
            const stage = createTemporaryObject(shadowComponent, root)
            waitForRendering(stage)
            compare(grabImage(stage).pixel(60, 60), Qt.color("white"), "nothing while hidden")
            stage.shadow.visible = true
            waitForRendering(stage)
            const middle = grabImage(stage).pixel(60, 60)
            verify(middle.r < 0.5 && middle.g < 0.5 && middle.b < 0.5, middle)
        }

        function test_search_box_takes_each_keystroke_at_once() {
            const box = createTemporaryObject(searchComponent, root)
            compare(box.width, 260)
            compare(box.field.placeholderText, "Filter by port or process")
            let seen = []
            box.textChanged.connect(() => seen.push(box.text))
            box.field.forceActiveFocus()
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_H)
            compare(seen, ["s", "ss", "ssh"])
        }
    }
}
