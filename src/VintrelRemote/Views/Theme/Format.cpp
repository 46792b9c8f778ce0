#include "Format.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/RelativeTime.h"
#include "VintrelRemote/Views/Theme/FleetRows.h"

namespace vintrel {

namespace {

constexpr const char* emDash = "\u2014";

struct RelativeAmount {
    double count;
    URelativeDateTimeUnit unit;
};

// The largest whole unit that fits, the way a calendar difference names it:
// 90 s is one minute, 36 h one day, 13 days one week. Months and years are
// counted in 30 and 365 days.
RelativeAmount relativeAmount(double seconds) {
    constexpr double minute = 60, hour = 3600, day = 86400, week = 7 * day, month = 30 * day, year = 365 * day;
    if (seconds >= year) return {std::floor(seconds / year), UDAT_REL_UNIT_YEAR};
    if (seconds >= month) return {std::floor(seconds / month), UDAT_REL_UNIT_MONTH};
    if (seconds >= week) return {std::floor(seconds / week), UDAT_REL_UNIT_WEEK};
    if (seconds >= day) return {std::floor(seconds / day), UDAT_REL_UNIT_DAY};
    if (seconds >= hour) return {std::floor(seconds / hour), UDAT_REL_UNIT_HOUR};
    if (seconds >= minute) return {std::floor(seconds / minute), UDAT_REL_UNIT_MINUTE};
    return {std::floor(seconds), UDAT_REL_UNIT_SECOND};
}

}  // namespace

std::string Format::percent(std::optional<double> fraction) {
    if (!fraction || std::isnan(*fraction)) return emDash;
    const double hundredfold = roundHalfAwayFromZero(std::max(0.0, *fraction) * 100);
    // NaN fails both comparisons; 2^63 itself is already out of range.
    if (!(hundredfold >= 0 && hundredfold < 9223372036854775808.0)) return emDash;
    return decimalText(static_cast<std::int64_t>(hundredfold)) + "%";
}

std::string Format::relative(std::optional<Date> date, Date now) {
    if (!date) return "Never";
    const double seconds = now.since(*date);
    // NaN is "Just now" too: no moment is better than a made-up one.
    if (!(seconds >= 10)) return "Just now";
    if (!std::isfinite(seconds)) return "Never";
    const RelativeAmount amount = relativeAmount(seconds);
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter* formatter = keptRelativeFormatter(UDAT_STYLE_SHORT);
    icu::UnicodeString text;
    if (formatter) formatter->formatNumeric(-amount.count, amount.unit, text, status);
    if (!formatter || U_FAILURE(status)) return "Just now";
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string Format::relativeWords(Date date, Date now) {
    const double seconds = date.since(now);
    if (!std::isfinite(seconds)) return "now";
    const RelativeAmount amount = relativeAmount(std::fabs(seconds));
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter* formatter = keptRelativeFormatter(UDAT_STYLE_LONG);
    icu::UnicodeString text;
    // Named: "yesterday", "tomorrow", "now" where the language has a word.
    if (formatter) formatter->format(seconds < 0 ? -amount.count : amount.count, amount.unit, text, status);
    if (!formatter || U_FAILURE(status)) return "now";
    std::string out;
    text.toUTF8String(out);
    return out;
}

namespace {

// The formatters cost far more to make than to use: the history tab's strip
// writes two dates a segment on every reading. One set is kept per thread,
// made again once the default locale or time zone changes.
const LocalDates& keptDates() {
    struct Kept {
        std::string locale;
        std::unique_ptr<icu::TimeZone> zone;
        std::unique_ptr<LocalDates> dates;
    };
    thread_local Kept kept;
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    const char* locale = icu::Locale::getDefault().getName();
    if (!kept.dates || kept.locale != locale || !kept.zone || !zone || !(*kept.zone == *zone)) {
        kept.dates = std::make_unique<LocalDates>();
        kept.locale = locale;
        kept.zone.reset(zone ? zone->clone() : nullptr);
    }
    return *kept.dates;
}

std::string written(Date date, std::string (LocalDates::*style)(Date) const) {
    if (!std::isfinite(date.unixTime())) return emDash;
    return (keptDates().*style)(date);
}

}  // namespace

std::string Format::dateTime(Date date) { return written(date, &LocalDates::dateTime); }
std::string Format::time(Date date) { return written(date, &LocalDates::time); }
std::string Format::timeWithSeconds(Date date) { return written(date, &LocalDates::timeWithSeconds); }
std::string Format::monthDay(Date date) { return written(date, &LocalDates::monthDay); }
std::string Format::monthDayTime(Date date) { return written(date, &LocalDates::monthDayTime); }

double Format::utcOffset(Date date) { return std::isfinite(date.unixTime()) ? keptDates().utcOffset(date) : 0; }

}  // namespace vintrel
