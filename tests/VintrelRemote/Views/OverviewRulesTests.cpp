/*
 * Checks the figures, texts, colours and geometry of the overview page by calling its rule
 * functions directly and comparing the results with literals. Fleet figures enter through
 * summaryOf, and the table-driven tests name the failing row with SCOPED_TRACE. The sky tests pass
 * the time in as an argument, so they need no clock or window and the same input gives the same
 * star, wash or ring. Exact results use EXPECT_DOUBLE_EQ, while products and sines that may round
 * get a tolerance of 1e-12. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "VintrelRemote/Views/OverviewView/OverviewRules.h"
#include "VintrelRemote/Views/OverviewView/SkyFrames.h"
#include "VintrelRemote/Views/Theme/Indicators.h"

namespace vintrel {
namespace {

// The averages default to nullopt, meaning no reading, which is not the same as 0: a tile shows a
// missing average as a dash.
FleetSummary summaryOf(std::int64_t total, std::int64_t online, std::int64_t needAttention,
                       std::optional<double> cpu = std::nullopt, std::optional<double> memory = std::nullopt) {
    FleetSummary summary;
    summary.total = total;
    summary.online = online;
    summary.needAttention = needAttention;
    summary.averageCPU = cpu;
    summary.averageMemory = memory;
    return summary;
}

TEST(HealthPill, TextsColoursAndRings) {
    using Dot = PillLook::Dot;
    struct Case {
        const char* name;
        FleetSummary summary;
        std::string text;
        Dot dot;
        TextRole color;
        bool opensAlerts;
        std::optional<PaletteRole> rings;
    };
    // The rows fix the order of the checks. No paired Mac comes first, then none online, and only
    // then the attention count: 3 Macs with 0 online and 3 needing attention still read "No Macs
    // online" and do not open the alerts. The text has its own singular, "1 needs attention"
    // against "3 need attention".
    const Case cases[] = {
        {"no Mac paired", summaryOf(0, 0, 0), "No Macs yet", Dot::still, PaletteRole::textSecondary, false, std::nullopt},
        {"none online, alerts active", summaryOf(3, 0, 3), "No Macs online", Dot::still, PaletteRole::textSecondary,
         false, std::nullopt},
        {"all healthy", summaryOf(4, 4, 0), "All Macs healthy", Dot::live, PaletteRole::good, false, PaletteRole::good},
        {"one needs attention", summaryOf(4, 3, 1), "1 needs attention", Dot::none, PaletteRole::warning, true,
         PaletteRole::warning},
        {"three need attention", summaryOf(4, 1, 3), "3 need attention", Dot::none, PaletteRole::warning, true,
         PaletteRole::warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PillLook look = pillLook(c.summary);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.dot, c.dot);
        EXPECT_EQ(look.color, c.color);
        EXPECT_EQ(look.opensAlerts, c.opensAlerts);
        // The warning icons go with the click target, so a pill that opens the alerts must show
        // them and a pill that does not must not.
        EXPECT_EQ(look.warningIcons, c.opensAlerts);
        EXPECT_EQ(look.rings, c.rings);
        // Without the pointer over it a pill has the plain border, whatever its state.
        EXPECT_EQ(pillBorder(look, false), PaletteRole::border);
        EXPECT_EQ(pillBorder(look, true), c.opensAlerts ? PaletteRole::warning : PaletteRole::border)
            << "only the attention button answers the pointer";
    }
}

TEST(SummaryTiles, FiguresFootersAndClicks) {
    struct Case {
        const char* name;
        FleetSummary summary;
        // Passed separately from needAttention because one Mac can raise several alerts: the row
        // with 1 Mac in need and 2 alerts shows "1" as the value and "2 active alerts" below it.
        std::size_t alerts;
        std::string macs, online, offline, attention;
        TextRole attentionColor;
        std::string alertsText;
        bool opensAlerts;
        std::string cpu;
        TextRole cpuColor;
    };
    // Offline is total minus online, so 3 paired with 2 online gives "1 offline". The CPU figure
    // takes its colour from its level: 0.2 is accent, 0.7 already warning and 0.9 critical, while
    // a missing average is a dash in the tertiary colour.
    const Case cases[] = {
        {"every Mac disconnected", summaryOf(0, 0, 0), 0, "0", "0 online", "0 offline", "All clear", std::nullopt,
         "0 active alerts", false, "—", PaletteRole::textTertiary},
        {"3 paired, 2 online, healthy", summaryOf(3, 2, 0, 0.2, 0.4), 0, "3", "2 online", "1 offline", "All clear",
         std::nullopt, "0 active alerts", false, "20%", PaletteRole::accent},
        {"none online but alerts", summaryOf(2, 0, 2), 1, "2", "0 online", "2 offline", "2", PaletteRole::warning,
         "1 active alert", true, "—", PaletteRole::textTertiary},
        {"one Mac, two alerts", summaryOf(1, 1, 1, 0.7), 2, "1", "1 online", "0 offline", "1", PaletteRole::warning,
         "2 active alerts", true, "70%", PaletteRole::warning},
        {"critical average", summaryOf(1, 1, 0, 0.9), 0, "1", "1 online", "0 offline", "All clear", std::nullopt,
         "0 active alerts", false, "90%", PaletteRole::critical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tiles = tileLooks(c.summary, c.alerts);
        EXPECT_EQ(tiles[0].value, c.macs);
        EXPECT_EQ(tiles[0].footer, c.online);
        // The online footer turns green as soon as one Mac is online; with none it falls back to
        // the secondary text colour.
        EXPECT_EQ(tiles[0].footerColor, c.summary.online > 0 ? PaletteRole::good : PaletteRole::textSecondary);
        EXPECT_EQ(tiles[0].footerExtra, c.offline);
        EXPECT_EQ(tiles[1].value, c.attention);
        EXPECT_EQ(tiles[1].valueColor, c.attentionColor);
        EXPECT_EQ(tiles[1].footer, c.alertsText);
        EXPECT_EQ(tiles[1].opensAlerts, c.opensAlerts);
        EXPECT_EQ(tiles[2].value, c.cpu);
        EXPECT_EQ(tiles[2].valueColor, c.cpuColor);
        // Of the four tiles only the attention tile may lead to the alerts, whatever the figures
        // are.
        EXPECT_FALSE(tiles[0].opensAlerts || tiles[2].opensAlerts || tiles[3].opensAlerts);
    }
    const auto tiles = tileLooks(summaryOf(1, 1, 0), 0);
    EXPECT_EQ(tiles[0].label, "MACS");
    EXPECT_EQ(tiles[1].label, "NEED ATTENTION");
    // CPU and memory trails keep fixed colours of their own; this summary has no averages at all
    // and they are still set.
    EXPECT_EQ(tiles[2].trailColor, PaletteRole::accent);
    EXPECT_EQ(tiles[3].label, "FLEET MEMORY");
    EXPECT_EQ(tiles[3].trailColor, PaletteRole::violet);
}

TEST(FleetTrail, AlignedAtTheNewestSample) {
    std::vector<double> longTrail(120);
    // Each sample differs, rising from 0.5 to 0.619, so a trail shifted by even one place fails
    // the comparison below.
    for (std::size_t i = 0; i < longTrail.size(); ++i) longTrail[i] = 0.5 + 0.001 * static_cast<double>(i);
    const std::vector<double> shortTrail(30, 0.1);
    const std::vector<double> none;
    const std::vector<double> trail = fleetTrail({&longTrail, &none, &shortTrail});
    ASSERT_EQ(trail.size(), 120u);
    // The short trail has 30 samples and ends together with the long one, so it starts at index
    // 120 - 30 = 90. Before that the long trail stands alone and must come through undivided.
    for (std::size_t i = 0; i < 90; ++i) EXPECT_DOUBLE_EQ(trail[i], longTrail[i]);
    // From here two trails have a sample and the mean divides by 2, not 3, as the empty trail does
    // not count. At index 90 that is (0.59 + 0.1) / 2 = 0.345.
    for (std::size_t i = 90; i < 120; ++i) EXPECT_DOUBLE_EQ(trail[i], (longTrail[i] + 0.1) / 2);
    EXPECT_TRUE(fleetTrail({}).empty());
    EXPECT_TRUE(fleetTrail({&none, &none}).empty());
}

TEST(OverviewTexts, CountsAndFilters) {
    EXPECT_EQ(groupCountText(1, 3), "1 of 3 online");
    EXPECT_EQ(groupCountText(0, 1), "0 of 1 online");
    EXPECT_EQ(countedText(1, "active alert"), "1 active alert");
    // Zero takes the plural; only a count of one drops the "s".
    EXPECT_EQ(countedText(0, "active alert"), "0 active alerts");
    EXPECT_EQ(groupFilter("Lab"), "group:\"Lab\"");
}

TEST(AdaptiveGrid, CellsBetweenTheirBounds) {
    struct Case {
        double width;
        std::optional<double> maximum;
        GridColumns expected;
    };
    // Cards: 300 to 520 points, 16 apart.
    const Case cases[] = {
        {0, 520, {1, 0}},       {200, 520, {1, 200}},   {615, 520, {1, 520}}, {616, 520, {2, 300}},
        {1000, 520, {3, (1000.0 - 32) / 3}}, {2000, 520, {6, (2000.0 - 80) / 6}},
        {std::numeric_limits<double>::quiet_NaN(), 520, {1, 0}},
    };
    // The expected counts follow (width + gap) / (minimum + gap), rounded down. At 615 that is 631
    // / 316, just under 2, so one column stays and is capped at 520; at 616 it is exactly 2, with
    // cells of (616 - 16) / 2 = 300. A width of 200 still gets one column, narrower than the
    // minimum, and NaN gives one column of width 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const GridColumns columns = adaptiveColumns(c.width, 300, c.maximum, 16);
        EXPECT_EQ(columns.count, c.expected.count);
        EXPECT_DOUBLE_EQ(columns.cellWidth, c.expected.cellWidth);
    }
    // Four columns need 4 * 240 + 3 * 12 = 996 points, which just fit into 1000.
    EXPECT_EQ(adaptiveColumns(1000, 240, std::nullopt, 12).count, 4) << "the nearby strip has no maximum";
}

TEST(MacCardFooter, ByStatus) {
    struct Case {
        const char* name;
        SessionStatus status;
        std::optional<std::string> issue;
        std::optional<double> uptime;
        CardFooter expected;
    };
    // The status is looked at before the issue, so a connecting Mac with a busy CPU still reads
    // "Connecting…". Once online, an issue beats the uptime and the uptime beats "All good". The
    // flag is true only for an issue. In the uptime of 3 days, 4 hours and 59 seconds the seconds
    // are dropped.
    const Case cases[] = {
        {"never connected", SessionStatus::offline(), std::nullopt, std::nullopt, {"Offline", false}},
        {"disconnected", SessionStatus::offline("Disconnected by you."), std::nullopt, 1e5, {"Disconnected by you.", false}},
        {"connecting", SessionStatus::connecting(), "CPU is busy", 1e5, {"Connecting…", false}},
        {"in trouble", SessionStatus::online(), "Startup disk is almost full", 1e5, {"Startup disk is almost full", true}},
        {"up for days", SessionStatus::online(), std::nullopt, 3 * 86400 + 4 * 3600 + 59, {"Up 3d 4h", false}},
        {"just booted", SessionStatus::online(), std::nullopt, 12, {"Up <1m", false}},
        {"no boot time", SessionStatus::online(), std::nullopt, std::nullopt, {"All good", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cardFooter(c.status, c.issue, c.uptime), c.expected);
    }
    EXPECT_EQ(statusWord(SessionStatus::connecting()), "Connecting") << "no ellipsis beside the dot";
    EXPECT_EQ(statusWord(SessionStatus::offline("Disconnected by you.")), "Offline");
    EXPECT_EQ(statusWordColor(SessionStatus::online()), PaletteRole::good);
    EXPECT_EQ(statusWordColor(SessionStatus::connecting()), PaletteRole::textSecondary);
}

TEST(MacCardFooter, RatesNeverNegative) {
    EXPECT_EQ(rateText(-5000), rateText(0));
    // NaN compares false with everything, so a plain "less than zero" test would let it through;
    // it has to end as the text for 0 too.
    EXPECT_EQ(rateText(std::numeric_limits<double>::quiet_NaN()), rateText(0));
    EXPECT_EQ(rateText(2048).substr(rateText(2048).size() - 2), "/s");
}

TEST(OverviewBackdrop, StarsKeepTheirPlaces) {
    // With the last argument false the star rests, so the odd time of 1234.5 must leave its alpha
    // at 0.35.
    const SkyFrames::Star first = SkyFrames::star(0, 800, 1234.5, false);
    EXPECT_DOUBLE_EQ(first.x, 20);
    EXPECT_DOUBLE_EQ(first.y, 8);
    EXPECT_DOUBLE_EQ(first.diameter, 1);
    EXPECT_DOUBLE_EQ(first.alpha, 0.35);
    for (int i = 0; i < SkyFrames::starCount; ++i) {
        SCOPED_TRACE(i);
        const SkyFrames::Star still = SkyFrames::star(i, 800, 0, true);
        const SkyFrames::Star later = SkyFrames::star(i, 800, 77.7, true);
        EXPECT_DOUBLE_EQ(still.x, later.x);
        EXPECT_DOUBLE_EQ(still.y, later.y);
        // On a canvas 800 wide the stars keep 20 points from either side, hence 20 to 780.
        EXPECT_GE(still.x, 20);
        EXPECT_LE(still.x, 780);
        EXPECT_GE(still.y, 8);
        EXPECT_LE(still.y, 198);
        EXPECT_GE(later.alpha, 0.1);
        EXPECT_LE(later.alpha, 1);
        // With 20 points kept on both sides a width of 30 leaves less than nothing to spread over,
        // so x has to stay at 20 instead of going negative.
        EXPECT_DOUBLE_EQ(SkyFrames::star(i, 30, 5, false).x, 20) << "a canvas under 40 points";
    }
    // Star 3's twinkle moves with 0.8 of the time: sin(0.8 t + 3).
    const double t = 10;
    // Subtracting the resting star cancels its base alpha and leaves the twinkle alone: at 10 s
    // that is 0.15 * sin(11), about -0.15.
    EXPECT_NEAR(SkyFrames::star(3, 800, t, true).alpha - SkyFrames::star(3, 800, t, false).alpha,
                0.15 * std::sin(0.8 * t + 3), 1e-12);
}

TEST(OverviewBackdrop, WashAndRingPulses) {
    // Still: full wash, rings at 0.82 of their levels.
    EXPECT_DOUBLE_EQ(SkyFrames::washOpacity(123, false, true), 0.3);
    EXPECT_DOUBLE_EQ(SkyFrames::washOpacity(123, false, false), 0.36);
    EXPECT_NEAR(SkyFrames::ringOpacity(1, 99, false), 0.6 * 0.82, 1e-12);
    EXPECT_NEAR(SkyFrames::ringOpacity(2, 99, false), 0.3 * 0.82, 1e-12);
    EXPECT_NEAR(SkyFrames::ringOpacity(3, 99, false), 0.2 * 0.82, 1e-12);
    // Moving: the wash swings between 0.8 and 1 every 9 s; the rings between
    // 0.55 and 1 every 5 s, each 0.7 rad behind the one inside.
    EXPECT_NEAR(SkyFrames::washOpacity(2.25, true, true), 0.3, 1e-12);
    // 6.75 s is three quarters of the 9 s period, the lowest point: 0.3 * 0.8 = 0.24.
    EXPECT_NEAR(SkyFrames::washOpacity(6.75, true, true), 0.24, 1e-12);
    // At time 0 the sine is 0, so the wash is halfway between 0.8 and 1.
    EXPECT_NEAR(SkyFrames::washOpacity(0, true, false), 0.36 * 0.9, 1e-12);
    // Ring 1 already lags by 0.7 rad, so it peaks when 2π t / 5 - 0.7 = π / 2, at about 1.81 s.
    // Ring 2 lags by 0.7 more and peaks about 0.56 s later.
    const double peak = (std::numbers::pi / 2 + 0.7) * 5 / (2 * std::numbers::pi);
    EXPECT_NEAR(SkyFrames::ringOpacity(1, peak, true), 0.6, 1e-12);
    EXPECT_NEAR(SkyFrames::ringOpacity(2, peak + 0.7 * 5 / (2 * std::numbers::pi), true), 0.3, 1e-12);
    for (double time : {0.0, 1.3, 2.6, 4.9}) {
        EXPECT_GE(SkyFrames::ringOpacity(3, time, true), 0.2 * 0.55 - 1e-12);
        EXPECT_LE(SkyFrames::ringOpacity(3, time, true), 0.2 + 1e-12);
    }
}

TEST(OverviewBackdrop, BandFadesBelowItsUpperPart) {
    // Below 360 points nothing shows; at 252 (0.7 of the height) half.
    EXPECT_DOUBLE_EQ(SkyFrames::bandAlpha(0), 1);
    // 144 is 0.4 of the 360 points and still full. 252 lies 108 points from both 144 and 360 and
    // so gets half.
    EXPECT_DOUBLE_EQ(SkyFrames::bandAlpha(144), 1);
    EXPECT_DOUBLE_EQ(SkyFrames::bandAlpha(252), 0.5);
    EXPECT_DOUBLE_EQ(SkyFrames::bandAlpha(360), 0);
    EXPECT_DOUBLE_EQ(SkyFrames::bandAlpha(400), 0);
}

TEST(OverviewBackdrop, FadesEaseInAndOut) {
    EXPECT_DOUBLE_EQ(SkyFrames::fadeProgress(0, 2), 0);
    EXPECT_DOUBLE_EQ(SkyFrames::fadeProgress(1, 2), 0.5);
    // A tenth of the way through, an eased fade must have covered less than a tenth; a linear one
    // would fail here.
    EXPECT_LT(SkyFrames::fadeProgress(0.2, 2), 0.1);
    EXPECT_DOUBLE_EQ(SkyFrames::fadeProgress(2, 2), 1);
    // A fade without duration is complete at once, which also keeps the division by the duration
    // from producing infinity or NaN.
    EXPECT_DOUBLE_EQ(SkyFrames::fadeProgress(0.1, 0), 1);
}

}  // namespace
}  // namespace vintrel
