#pragma once

#include <optional>
#include <string>

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// The texts screens share for fractions and past moments.
class Format {
public:
    Format() = delete;

    // "42%": the whole percentage, halves away from zero, nothing below 0 and
    // no upper bound; an em dash for no value or one that is not a finite
    // percentage of 64-bit range.
    static std::string percent(std::optional<double> fraction);

    // "Never", "Just now" under 10 s (and for any moment after `now`), else a
    // short relative phrase in the process's locale, such as "5 min. ago".
    static std::string relative(std::optional<Date> date, Date now);
    // Either side of now, in full words and named where the language has a
    // word: "2 minutes ago", "tomorrow", "in 3 days".
    static std::string relativeWords(Date date, Date now);
    // A moment in the process's locale and time zone: with the abbreviated
    // date and the short time, "Jun 5, 2025, 3:40 PM"; the short time alone,
    // "3:40 PM"; the time with seconds, "3:40:05 PM"; the abbreviated month
    // and day, "Jun 5"; and those with the short time, "Jun 5, 3:40 PM".
    static std::string dateTime(Date date);
    static std::string time(Date date);
    static std::string timeWithSeconds(Date date);
    static std::string monthDay(Date date);
    static std::string monthDayTime(Date date);
    // How far that zone's clock stands ahead of UTC at a moment, in seconds.
    static double utcOffset(Date date);
};

}  // namespace vintrel
