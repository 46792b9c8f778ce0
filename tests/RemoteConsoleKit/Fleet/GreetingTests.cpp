/*
 * Checks the greeting line from its parts upwards: the period of the day for an instant and zone
 * offset, the first name cut from a full name, and the two joined as text. It then checks the sky
 * colours chosen for a period and appearance, and the health value derived from two fleet counts.
 * Instants come from one helper with a fixed date, so the results don't depend on the clock or
 * zone of the machine running the tests.
 */
#include <gtest/gtest.h>

#include "RemoteConsoleKit/Fleet/Greeting.h"
#include "VintrelCore/Utilities/CivilTime.h"

namespace vintrel {
namespace {

using Greeting::Period;

Date at(int hour, int minute, int offsetSeconds = 0) {
    return *dateFromCivil(2026, 5, 12, hour, minute, 0, offsetSeconds);
}

TEST(Greeting, PeriodsChangeOnTheHour) {
    // Both sides of the four changes, at 5, 12, 17 and 22, are pinned to the minute. Late night
    // wraps past midnight, so 23:59 and 0:00 share a period.
    const std::tuple<int, int, Period> cases[] = {
        {4, 59, Period::lateNight}, {5, 0, Period::morning},    {11, 59, Period::morning},  {12, 0, Period::afternoon},
        {16, 59, Period::afternoon}, {17, 0, Period::evening},  {21, 59, Period::evening},  {22, 0, Period::lateNight},
        {0, 0, Period::lateNight},   {23, 59, Period::lateNight},
    };
    for (const auto& [hour, minute, period] : cases) {
        SCOPED_TRACE(std::to_string(hour) + ":" + std::to_string(minute));
        EXPECT_EQ(Greeting::period(at(hour, minute), 0), period);
    }
}

TEST(Greeting, TheZoneDecidesTheHour) {
    // 11:30 UTC is morning in London, evening in Tokyo and late at night in Honolulu.
    const Date instant = at(11, 30);
    EXPECT_EQ(Greeting::period(instant, 0), Period::morning);
    // 11:30 plus nine hours is 20:30, within the evening that starts at 17.
    EXPECT_EQ(Greeting::period(instant, 9 * 3600), Period::evening);
    // 11:30 minus ten hours is 1:30, before morning starts at 5.
    EXPECT_EQ(Greeting::period(instant, -10 * 3600), Period::lateNight);
    // One second before the reference date is 23:59:59 the day before; a plain truncating division
    // and remainder would give hour 0.
    EXPECT_EQ(Greeting::hourOf(Date{-1}, 0), 23) << "before 2001 the hour still counts forwards";
}

TEST(Greeting, FirstNameIsTheFirstWordAsGiven) {
    // Blank names count as no name. Tabs, no-break spaces and em spaces separate words too, while
    // hyphens and letter case are kept.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"Dana", "Dana"},
        {"  Dana\tWhitfield ", "Dana"},
        {"jean-luc O'Neill", "jean-luc"},
        {"\u00a0Zoë\u2003Ng", "Zoë"},
    };
    for (const auto& [name, first] : cases) {
        SCOPED_TRACE(name.value_or("(none)"));
        EXPECT_EQ(Greeting::firstName(name), first);
    }
}

TEST(Greeting, LineIsThePhraseAndTheFirstName) {
    EXPECT_EQ(Greeting::text(at(19, 30), "Dana Whitfield", 0), "Good evening, Dana");
    EXPECT_EQ(Greeting::text(at(23, 0), std::nullopt, 0), "Working late");
    // A name of only spaces leaves the phrase alone, with no trailing comma.
    EXPECT_EQ(Greeting::text(at(8, 0), "  ", 0), "Good morning");
    EXPECT_EQ(Greeting::text(at(13, 0), "Mo", 0), "Good afternoon, Mo");
}

TEST(SkyPalette, StopsFollowThePeriodAndAppearance) {
    using enum SkyPalette::Role;
    struct Case {
        Period period;
        bool dark;
        std::array<SkyPalette::Role, 3> roles;
        // Light appearance lowers the first and last opacities and leaves the middle one: for
        // morning, 0.36 becomes 0.345 and 0.10 becomes 0.085, while 0.242 stays.
        std::array<double, 3> opacities;
    };
    const Case cases[] = {
        {Period::morning, true, {amber, accent, teal}, {0.36, 0.242, 0.10}},
        {Period::morning, false, {amber, accent, teal}, {0.345, 0.242, 0.085}},
        {Period::afternoon, true, {violet, accent, teal}, {0.312, 0.22, 0.12}},
        {Period::afternoon, false, {violet, accent, teal}, {0.299, 0.22, 0.102}},
        {Period::evening, true, {amber, violet, accent}, {0.336, 0.33, 0.18}},
        {Period::evening, false, {amber, violet, accent}, {0.322, 0.33, 0.153}},
        {Period::lateNight, true, {violet, accent, teal}, {0.48, 0.176, 0.08}},
        {Period::lateNight, false, {violet, accent, teal}, {0.46, 0.176, 0.068}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.period)) + (c.dark ? " dark" : " light"));
        const auto stops = SkyPalette::stops(c.period, c.dark);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(stops[i].role, c.roles[i]);
            // The table holds at most three decimals, so half a unit in the third allows for
            // rounding.
            EXPECT_NEAR(stops[i].opacity, c.opacities[i], 0.0005);
        }
    }
}

TEST(FleetHealth, NoneWithoutAnyMacOnline) {
    // Nothing online wins over the second count, even when that is 3.
    EXPECT_EQ(fleetHealth(0, 3), FleetHealth::none);
    EXPECT_EQ(fleetHealth(0, 0), FleetHealth::none);
    EXPECT_EQ(fleetHealth(4, 0), FleetHealth::healthy);
    EXPECT_EQ(fleetHealth(1, 1), FleetHealth::attention);
}

}  // namespace
}  // namespace vintrel
