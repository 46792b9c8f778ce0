/*
 * Collects connection events in a bounded list, forwards each to a mirror sink and renders them as
 * text. Sessions and tunnels write through sink(), other code through add(), and both end in the
 * same list. The formatting helpers depend only on their arguments, so a line reads the same for a
 * given moment and zone.
 */
#include "VintrelRemote/App/Console/ConsoleLog.h"

#include <QDateTime>
#include <QPointer>

#include <cmath>
#include <cstdint>

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/App/Sessions/SessionTexts.h"

namespace vintrel {

namespace {

std::string twoDigits(int value) {
    std::string text = decimalText(value);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

ConsoleLog::ConsoleLog(Clock& clock, ConnectionLogSink mirror, QObject* parent)
    : QObject(parent), clock_(clock), mirror_(std::move(mirror)) {}

ConsoleLog& ConsoleLog::shared() {
    static ConsoleLog* log = new ConsoleLog();  // lives to the end of the process
    return *log;
}

void ConsoleLog::add(Level level, const std::string& source, const std::string& message) {
    entries_.push_back(Entry{.id = Uuid::random(), .date = clock_.now(), .level = level, .source = source, .message = message});
    if (entries_.size() > capacity) {
        // Drops from the front, where the oldest entries are: with 1001 entries, one goes.
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - capacity));
    }
    // The mirror is called before the signal, so a line is already forwarded when listeners react
    // to it.
    if (mirror_) mirror_(level, source, message);
    emit entriesChanged();
}

void ConsoleLog::clear() {
    if (entries_.empty()) return;
    entries_.clear();
    emit entriesChanged();
}

ConnectionLogSink ConsoleLog::sink() {
    // The sink may be kept longer than the log. The guarded pointer then reads as null and the
    // line is dropped.
    return [log = QPointer<ConsoleLog>(this)](LogLevel level, const std::string& source, const std::string& message) {
        if (log) log->add(level, source, message);
    };
}

std::string ConsoleLog::text(const QTimeZone& zone) const {
    std::string text;
    for (const Entry& entry : entries_) {
        // The line feed goes in front of each entry but the first, so the text has no trailing
        // one.
        if (!text.empty()) text += '\n';
        text += timestamp(entry.date, zone);
        text += " [";
        text += rawValue(entry.level);
        text += "] ";
        text += entry.source;
        text += ": ";
        text += entry.message;
    }
    return text;
}

std::string ConsoleLog::timestamp(Date date, const QTimeZone& zone) {
    // Dates count from 2001, so the offset moves them to the Unix epoch. Flooring, not truncating,
    // keeps moments before 1970 in their own second: -0.5 becomes -1, not 0.
    const double unixSeconds = std::floor(date.secondsSince2001 + Date::unixOffset);
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(unixSeconds), zone);
    const QDate day = moment.date();
    const QTime time = moment.time();
    const int offset = moment.offsetFromUtc();
    // The sign is written separately, so the division works on the magnitude: an offset of -12600
    // seconds gives 210 minutes and is written "-0330".
    const int offsetMinutes = std::abs(offset) / 60;
    std::string year = decimalText(day.year());
    while (year.size() < 4) year.insert(year.begin(), '0');
    return year + "-" + twoDigits(day.month()) + "-" + twoDigits(day.day()) + " " + twoDigits(time.hour()) + ":" +
           twoDigits(time.minute()) + ":" + twoDigits(time.second()) + " " + (offset < 0 ? "-" : "+") +
           twoDigits(offsetMinutes / 60) + twoDigits(offsetMinutes % 60);
}

std::string ConsoleLog::duration(double seconds) {
    // Callers pass finite intervals; anything else reads as no time at all,
    // and values past the 64-bit range saturate.
    if (!std::isfinite(seconds)) seconds = 0;
    // Just under 2^63, about 9.22e18, so a clamped value still fits a signed 64-bit integer.
    constexpr double limit = 9.2e18;
    return SessionTexts::duration(std::clamp(seconds, -limit, limit));
}

}  // namespace vintrel
