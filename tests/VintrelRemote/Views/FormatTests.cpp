/*
 * Pins down the text that the shared formatter gives for percentages, ages, dates and clock times,
 * and the wording of the join cards built from timestamps. Locale and time zone are process-wide
 * ICU defaults, so the fixture saves the locale, starts each of its tests in American English and
 * puts the old one back. Tests that also move the time zone save and restore it themselves. Edge
 * values such as NaN, infinity and dates ahead of now have fixed answers, so a bad reading still
 * gives readable text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "VintrelRemote/Views/AccountView/JoinsModel.h"
#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel {
namespace {

TEST(FormatPercent, WholePercentHalvesAwayFromZero) {
    // Negative fractions stop at 0%, but values above 1 are not capped, so 1.5 reads 150%. Halves
    // go up: 0.125 is 12.5 percent and shows 13%. NaN, positive infinity and 1e300 have no
    // sensible whole number and give the dash, while negative infinity stops at 0% like other
    // negatives. Negative zero must not print a minus sign.
    const std::pair<std::optional<double>, const char*> cases[] = {
        {std::nullopt, "\u2014"}, {0.0, "0%"},      {-0.0, "0%"},     {-0.25, "0%"},   {0.0049, "0%"},
        {0.005, "1%"},            {0.125, "13%"},   {0.3333, "33%"},  {0.995, "100%"}, {1.0, "100%"},
        {1.5, "150%"},            {12345.678, "1234568%"},
        {std::numeric_limits<double>::quiet_NaN(), "\u2014"},
        {std::numeric_limits<double>::infinity(), "\u2014"},
        {-std::numeric_limits<double>::infinity(), "0%"},
        {1e300, "\u2014"},
    };
    for (const auto& [fraction, expected] : cases) {
        SCOPED_TRACE(fraction ? std::to_string(*fraction) : "none");
        EXPECT_EQ(Format::percent(fraction), expected);
    }
}

class FormatRelative : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before setDefault, or the saved copy would already be en_US and the old
        // locale would be lost.
        saved_ = icu::Locale::getDefault();
        // ICU calls do nothing when handed a status that already holds a failure, so each use
        // starts from a fresh zero status.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    // Runs after a failed test as well, which is why test bodies can switch the locale and leave
    // it switched.
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }
    icu::Locale saved_;
};

TEST_F(FormatRelative, NeverJustNowThenShortPhrases) {
    const Date now{800000000};
    // Below 10 seconds the age is not counted, and neither is a date in the future. Above that the
    // largest fitting unit is cut down to a whole number: 90 seconds is 1 minute, 36 hours is 1
    // day and 13 days is 1 week. NaN falls in with "Just now", while a date infinitely far back
    // reads "Never".
    const std::pair<std::optional<double>, const char*> cases[] = {
        {std::nullopt, "Never"},
        {9.9, "Just now"},
        {-3600, "Just now"},
        {10, "10 sec. ago"},
        {90, "1 min. ago"},
        {300, "5 min. ago"},
        {2 * 3600 + 5, "2 hr. ago"},
        {36 * 3600, "1 day ago"},
        {13 * 86400, "1 wk. ago"},
        {65 * 86400, "2 mo. ago"},
        {800 * 86400, "2 yr. ago"},
        {std::numeric_limits<double>::quiet_NaN(), "Just now"},
        {std::numeric_limits<double>::infinity(), "Never"},
    };
    for (const auto& [secondsAgo, expected] : cases) {
        SCOPED_TRACE(secondsAgo ? std::to_string(*secondsAgo) : "none");
        // The table gives ages, so the sign is turned: 300 becomes a date 300 seconds before now,
        // and -3600 one an hour ahead.
        const std::optional<Date> date = secondsAgo ? std::optional(now.adding(-*secondsAgo)) : std::nullopt;
        EXPECT_EQ(Format::relative(date, now), expected);
    }
}

TEST_F(FormatRelative, FollowsTheLocale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    const Date now{800000000};
    EXPECT_EQ(Format::relative(now.adding(-300), now), "vor 5 Min.");
}

// The date-time formatter is kept between calls: a change of locale or time
// zone in between must still be followed.
TEST_F(FormatRelative, DateTimeFollowsTheLocaleAndTimeZoneAfterEarlierCalls) {
    // createDefault hands over a copy that the caller owns, hence the smart pointer. getGMT
    // returns an object ICU keeps, so that one is not deleted.
    const std::unique_ptr<icu::TimeZone> savedZone(icu::TimeZone::createDefault());
    const Date moment = Date::fromUnix(1'749'138'000);  // 15:40 UTC
    icu::TimeZone::setDefault(*icu::TimeZone::getGMT());
    EXPECT_EQ(Format::dateTime(moment), "Jun 5, 2025, 3:40\u202FPM");
    UErrorCode status = U_ZERO_ERROR;
    // Locale and zone change one at a time with a call after each, so a formatter that noticed
    // just one of them would fail. Berlin is two hours ahead of UTC in June, which moves 15:40 to
    // 17:40.
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    EXPECT_EQ(Format::dateTime(moment), "05.06.2025, 15:40");
    const std::unique_ptr<icu::TimeZone> berlin(icu::TimeZone::createTimeZone("Europe/Berlin"));
    icu::TimeZone::setDefault(*berlin);
    EXPECT_EQ(Format::dateTime(moment), "05.06.2025, 17:40");
    // The fixture restores just the locale. The checks above do not stop the test when they fail,
    // so this line is still reached.
    icu::TimeZone::setDefault(*savedZone);
}

// Every time the screens write goes through the same locale and zone as the dates.
TEST_F(FormatRelative, TimeStylesFollowTheLocale) {
    const std::unique_ptr<icu::TimeZone> savedZone(icu::TimeZone::createDefault());
    icu::TimeZone::setDefault(*icu::TimeZone::getGMT());
    const Date moment = Date::fromUnix(1'749'138'005);  // 15:40:05 UTC on 5 June 2025
    struct Case {
        const char* locale;
        const char* time;
        const char* seconds;
        const char* monthDay;
        const char* monthDayTime;
    };
    const Case cases[] = {
        {"en_US", "3:40\u202FPM", "3:40:05\u202FPM", "Jun 5", "Jun 5, 3:40\u202FPM"},
        {"de_DE", "15:40", "15:40:05", "5. Juni", "5. Juni, 15:40"},
        {"en_GB", "15:40", "15:40:05", "5 Jun", "5 Jun, 15:40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(c.locale), status);
        EXPECT_EQ(Format::time(moment), c.time);
        EXPECT_EQ(Format::timeWithSeconds(moment), c.seconds);
        EXPECT_EQ(Format::monthDay(moment), c.monthDay);
        EXPECT_EQ(Format::monthDayTime(moment), c.monthDayTime);
    }
    // An infinite moment has no calendar date, so the dash replaces the clock time.
    EXPECT_EQ(Format::time(Date::fromUnix(std::numeric_limits<double>::infinity())), "\u2014");
    EXPECT_EQ(Format::utcOffset(moment), 0);
    const std::unique_ptr<icu::TimeZone> berlin(icu::TimeZone::createTimeZone("Europe/Berlin"));
    icu::TimeZone::setDefault(*berlin);
    // The offset is in seconds east of UTC and belongs to the moment passed in, not to today: the
    // same zone gives 7200 in June and 3600 in January.
    EXPECT_EQ(Format::utcOffset(moment), 7200) << "summer time";
    EXPECT_EQ(Format::utcOffset(Date::fromUnix(1'736'000'000)), 3600) << "winter";
    icu::TimeZone::setDefault(*savedZone);
}

// The join cards' times, on either side of now.
TEST_F(FormatRelative, JoinCardsSayWhenAskedAndWhenItExpires) {
    const Date now = Date::fromUnix(1'800'000'000);
    // The same moment as now, but in milliseconds, the unit the join functions take for their
    // stamps. Mixing the two would shift ages by a factor of 1000.
    const std::int64_t nowMs = 1'800'000'000'000;
    // Asked 120,000 ms before now and expiring 86,400,000 ms after it, exactly one day, which is
    // worded "tomorrow" rather than "in 1 day".
    const std::string detail = JoinsModel::detail(nowMs - 2 * 60'000, nowMs + 86'400'000, now);
    EXPECT_EQ(detail, "Asked 2 minutes ago \u00B7 expires tomorrow");
    EXPECT_EQ(JoinsModel::detail(nowMs - 3 * 86'400'000, nowMs + 3 * 86'400'000, now),
              "Asked 3 days ago \u00B7 expires in 3 days");
    EXPECT_EQ(JoinsModel::sentence("Edit Bay", nowMs - 2 * 60'000, now),
              "Someone signed in to your Vintrel Remote account and asked to add \u201CEdit Bay\u201D from that Mac "
              "2 minutes ago. Approve only if that was you.");
}

}  // namespace
}  // namespace vintrel
