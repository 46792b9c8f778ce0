/*
 * Turns session data into the English words the user reads: model names, event lines, results of
 * actions, durations and ages. The functions keep no state of their own and depend on their
 * arguments alone, except that relative times are worded by a kept ICU formatter. Values outside
 * the known cases get a general wording instead of an error.
 */
#include "VintrelRemote/App/Sessions/SessionTexts.h"

#include <cmath>
#include <cstdint>

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelRemote/App/Sessions/SessionState.h"

namespace vintrel {

namespace {

std::string_view verb(ContainerAction action) {
    switch (action) {
        case ContainerAction::start: return "Start";
        case ContainerAction::stop: return "Stop";
        case ContainerAction::restart: return "Restart";
        case ContainerAction::pause: return "Pause";
        case ContainerAction::unpause: return "Resume";
        case ContainerAction::remove: return "Remove";
    }
    // Reached only by a value that is none of the enumerators; the cases above have no default, so
    // a compiler can warn when a new action is left out.
    return "Change";
}

std::string_view engineWord(ContainerEngineKind engine) {
    return engine == ContainerEngineKind::podman ? "Podman" : "Docker";
}

// A text shorter than the prefix is simply unequal, as substr stops at the end of the text.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string ModelName::symbol(const std::optional<std::string>& identifier) {
    // A missing identifier becomes empty text, matches no prefix and ends at the general desktop
    // symbol.
    const std::string lower = text::lowercased(identifier.value_or(""));
    // Covers the whole MacBook family, since the symbol does not tell Pro from Air.
    if (startsWith(lower, "macbook")) return "laptopcomputer";
    if (startsWith(lower, "macmini")) return "macmini";
    if (startsWith(lower, "imac")) return "desktopcomputer";
    if (startsWith(lower, "macpro")) return "macpro.gen3";
    return "desktopcomputer";
}

std::optional<std::string> ModelName::friendly(const std::optional<std::string>& identifier) {
    if (!identifier) return std::nullopt;
    const std::string lower = text::lowercased(*identifier);
    if (startsWith(lower, "macbookpro")) return "MacBook Pro";
    if (startsWith(lower, "macbookair")) return "MacBook Air";
    if (startsWith(lower, "macmini")) return "Mac mini";
    if (startsWith(lower, "imac")) return "iMac";
    if (startsWith(lower, "macpro")) return "Mac Pro";
    // Has to stay after the longer prefixes, which begin with "mac" too. Identifiers that no
    // longer name the family end here: "Mac14,2" gives "Mac (Mac14,2)", with the original
    // capitals.
    if (startsWith(lower, "mac")) return "Mac (" + *identifier + ")";
    return identifier;
}

namespace SessionTexts {

std::string quitEvent(const ProcessEntry& process, bool force) {
    return std::string(force ? "Force quit" : "Quit") + " " + process.name() + " (PID " + decimalText(process.pid) + ")";
}

std::string freePortEvent(const PortInfo& port, bool force) {
    return std::string(force ? "Force-free" : "Free") + " port " + decimalText(port.port) + " (" + port.processName +
           ", PID " + decimalText(port.pid) + ")";
}

std::string containerEvent(ContainerAction action, const ContainerInfo& container, ContainerEngineKind engine) {
    return std::string(verb(action)) + " container " + container.name + " (" + std::string(engineWord(engine)) + ")";
}

std::string removeImageEvent(const ImageInfo& image) { return "Delete image " + image.displayName(); }

std::string runContainerEvent(const ImageInfo& image) { return "Run container from " + image.displayName(); }

std::string describe(const TerminationResult& result, std::string_view target) {
    // Only some results name the target; the others speak of "it" or the process, so the sentence
    // has to appear where the target is clear.
    switch (result.kind()) {
        case TerminationResult::Kind::terminated: return std::string(target) + " was stopped.";
        case TerminationResult::Kind::alreadyExited: return "It had already quit.";
        case TerminationResult::Kind::resourceAlreadyReleased: return std::string(target) + " was already free.";
        case TerminationResult::Kind::permissionDenied: return "The Mac was not allowed to stop that process.";
        case TerminationResult::Kind::targetChanged: return "Nothing was done: the process changed since you looked.";
        case TerminationResult::Kind::stillRunning: return "It is still running. You can force quit it.";
        case TerminationResult::Kind::failed: return "Failed: " + result.failureText();
    }
    return "Failed: " + result.failureText();
}

std::string_view routeText(ConnectionRoute route) {
    return route == ConnectionRoute::relay ? "through the relay" : "on the local network";
}

std::string duration(double seconds) {
    // Rounded before it is split, so the parts always fit together: 59.6 becomes 60 and gives "1m
    // 0s", not "60s".
    const auto s = saturatingCast<std::int64_t>(roundHalfAwayFromZero(seconds));
    if (s <= 59) return decimalText(s) + "s";
    if (s <= 3599) return decimalText(s / 60) + "m " + decimalText(s % 60) + "s";
    // From an hour on the seconds are dropped, not rounded: 7325 gives "2h 2m".
    return decimalText(s / 3600) + "h " + decimalText((s % 3600) / 60) + "m";
}

std::string clippedDescription(std::string_view description) {
    constexpr std::size_t limit = 200;
    // Counts graphemes, not bytes, so an emoji or accented letter is never cut in half. The
    // ellipsis comes on top of the limit.
    if (text::graphemeCount(description) <= limit) return std::string(description);
    return text::graphemePrefix(description, limit) + "\u2026";
}

}  // namespace SessionTexts
}  // namespace vintrel

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include "VintrelCore/Utilities/RelativeTime.h"

namespace vintrel::SessionTexts {

std::string relative(std::optional<Date> date, Date now) {
    if (!date) return "Never";
    const double seconds = now.since(*date);
    // Written as a negation so that NaN also ends here, along with dates in the future, whose
    // difference is negative.
    if (!(seconds >= 10)) return "Just now";
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Longest first, because the loop takes the first unit that fits. Months count as 30 days and
    // years as 365, so 45 days is one month.
    static constexpr Unit units[] = {
        {365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH}, {7 * 86400.0, UDAT_REL_UNIT_WEEK},
        {86400, UDAT_REL_UNIT_DAY},          {3600, UDAT_REL_UNIT_HOUR},          {60, UDAT_REL_UNIT_MINUTE},
        {1, UDAT_REL_UNIT_SECOND},
    };
    // The seconds entry; it also matches in the loop for any value that gets this far, as those
    // are at least 10.
    const Unit* chosen = &units[6];
    for (const Unit& unit : units) {
        if (seconds >= unit.seconds) {
            chosen = &unit;
            break;
        }
    }
    // Only full units count: 47 hours is one day.
    const double count = std::floor(seconds / chosen->seconds);
    // ICU calls do nothing when the status they are given already holds an error, so it must start
    // as success.
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter* formatter = keptRelativeFormatter(UDAT_STYLE_SHORT);
    icu::UnicodeString text;
    // ICU reads a negative number as the past, hence the minus sign.
    if (formatter) formatter->formatNumeric(-count, chosen->unit, text, status);
    // Without a formatter, or when formatting fails, the age is given in plain seconds whatever
    // unit was chosen: two hours gives "7200 s ago".
    if (!formatter || U_FAILURE(status)) return decimalText(saturatingCast<std::int64_t>(seconds)) + " s ago";
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace vintrel::SessionTexts
