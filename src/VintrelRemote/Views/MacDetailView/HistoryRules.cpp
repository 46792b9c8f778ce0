/*
 * Holds the history tab's calculations as functions of their arguments, without stored settings or
 * drawing. A range name becomes a span, bounds() makes a window of it, ChartData reads the points
 * in that window, and the scale, mark and summary functions turn points and window into numbers
 * and labels. The current time and the time zone's offset are passed in where a window or its
 * marks are worked out. Missing readings travel as empty optionals and are left out of a series,
 * not charted as zero.
 */
#include "HistoryRules.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel::HistoryRules {

namespace {

bool isSet(double stored) { return stored > 0; }  // false for NaN too

// An empty result means the sample has no value for this metric. The switch has no default, so
// compilers can warn when a new metric is not handled.
std::optional<double> field(const HistorySample& sample, HistoryMetric metric) {
    switch (metric) {
    case HistoryMetric::cpu: return sample.cpu;
    case HistoryMetric::gpu: return sample.gpu;
    case HistoryMetric::memory: return sample.memory;
    case HistoryMetric::swapBytes: return sample.swapBytes;
    case HistoryMetric::disk: return sample.disk;
    case HistoryMetric::networkIn: return sample.networkIn;
    case HistoryMetric::networkOut: return sample.networkOut;
    case HistoryMetric::diskRead: return sample.diskRead;
    case HistoryMetric::diskWrite: return sample.diskWrite;
    }
    return std::nullopt;
}

// Stored points chart their averaged CPU, never the peak.
std::optional<double> field(const HistoryPoint& point, HistoryMetric metric) {
    switch (metric) {
    case HistoryMetric::cpu: return point.cpu;
    case HistoryMetric::gpu: return point.gpu;
    case HistoryMetric::memory: return point.memory;
    case HistoryMetric::swapBytes: return point.swapBytes;
    case HistoryMetric::disk: return point.disk;
    case HistoryMetric::networkIn: return point.networkIn;
    case HistoryMetric::networkOut: return point.networkOut;
    case HistoryMetric::diskRead: return point.diskRead;
    case HistoryMetric::diskWrite: return point.diskWrite;
    }
    return std::nullopt;
}

// The day is taken in UTC, so a file name does not depend on the local time zone. Fractions are
// floored: 86,399.9 is still 1970-01-01.
std::string utcDay(Date date) {
    const auto seconds = saturatingCast<qint64>(std::floor(date.unixTime()));
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

}  // namespace

// A name from the settings may be missing or unknown; the day range is the fallback.
HistoryRange rangeNamed(std::string_view stored) {
    return fromRawValue<HistoryRange>(stored).value_or(HistoryRange::day);
}

// Empty for Custom, which is how bounds() knows to use the stored ends.
std::optional<double> span(HistoryRange range) {
    switch (range) {
    case HistoryRange::live: return 600;
    case HistoryRange::hour: return 3'600;
    case HistoryRange::sixHours: return 21'600;
    case HistoryRange::day: return 86'400;
    case HistoryRange::week: return 604'800;
    case HistoryRange::twoWeeks: return 1'209'600;
    case HistoryRange::month: return thirtyDays;
    case HistoryRange::custom: return std::nullopt;
    }
    return std::nullopt;
}

std::string_view help(HistoryRange range) {
    switch (range) {
    case HistoryRange::live: return "The last 10 minutes, reading by reading";
    case HistoryRange::hour: return "The last hour";
    case HistoryRange::sixHours: return "The last 6 hours";
    case HistoryRange::day: return "The last 24 hours";
    case HistoryRange::week: return "The last 7 days";
    case HistoryRange::twoWeeks: return "The last 14 days";
    case HistoryRange::month: return "The last 30 days";
    case HistoryRange::custom: return "Pick a start and end within the last 30 days";
    }
    return {};
}

// Fixed ranges end now and ignore the custom values. For Custom, an unset or future end becomes
// now, an unset start is three days back, and a start older than thirty days is moved up to that
// limit.
Bounds bounds(HistoryRange range, double customStart, double customEnd, Date now) {
    if (auto seconds = span(range)) return {now.adding(-*seconds), now};
    const Date lower = now.adding(-thirtyDays);
    const Date end = isSet(customEnd) ? std::min(Date::fromUnix(customEnd), now) : now;
    Date start = isSet(customStart) ? Date::fromUnix(customStart) : now.adding(-threeDays);
    start = std::max(start, lower);
    // Applied last, so the window lasts at least 60 seconds: a start at or after the end, or less
    // than a minute before it, becomes the end minus 60.
    return {std::min(start, end.adding(-60)), end};
}

std::string proposedFileName(std::string_view macName, HistoryRange range, Bounds bounds) {
    // The name comes from the Mac: a control character has no place in a
    // file name, and "/" would make a folder of it.
    std::string name;
    for (char c : macName) {
        // Where char is signed, the bytes of a non-ASCII UTF-8 letter are negative; without the
        // cast they would fail the test below and vanish from the name.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/') name += '-';
        else if (byte >= 0x20 && byte != 0x7F) name += c;
    }
    const std::string label = range == HistoryRange::custom ? utcDay(bounds.since) + " to " + utcDay(bounds.until)
                                                            : std::string(rawValue(range));
    return name + " history " + label + ".csv";
}

// Fills one of the two lists and leaves the other empty. Live takes the whole live list without
// applying the bounds; other ranges ask for at most maximumChartPoints within them.
ChartData::ChartData(const MacHistory& history, HistoryRange range, Bounds bounds) {
    if (range == HistoryRange::live) live_.assign(history.live().begin(), history.live().end());
    else stored_ = history.points(bounds.since, bounds.until, maximumChartPoints);
}

// One of the two loops has nothing to go through. Points without this metric are skipped, so two
// series of one chart can differ in length and must not be paired by index.
std::vector<ChartPoint> ChartData::points(HistoryMetric metric) const {
    std::vector<ChartPoint> points;
    for (const HistorySample& sample : live_)
        if (auto value = field(sample, metric)) points.push_back({sample.time, *value});
    for (const HistoryPoint& point : stored_)
        if (auto value = field(point, metric)) points.push_back({point.time, *value});
    return points;
}

std::string valueText(ChartUnit unit, double value) {
    if (unit == ChartUnit::fraction) return Format::percent(value);
    // Negative rates and NaN both fail the comparison and read as zero.
    return ByteCountText::binary(value > 0 ? value : 0) + "/s";
}

// Fractions keep a fixed top of 1. Rates get 15 percent of headroom and a floor of 1024, so a
// quiet chart is not blown up: a largest value of 2000 gives 2300, one of 500 gives 1024.
double yMaximum(ChartUnit unit, const std::vector<std::vector<ChartPoint>>& series) {
    if (unit == ChartUnit::fraction) return 1;
    double largest = 0;
    for (const auto& points : series)
        for (const ChartPoint& point : points) largest = std::max(largest, point.value);
    return std::max(1024.0, 1.15 * largest);
}

std::vector<double> valueMarks(ChartUnit unit, double top) {
    if (!(top > 0) || !std::isfinite(top)) return {0};
    std::vector<double> marks;
    if (unit == ChartUnit::fraction) {
        for (int i = 0; i <= 4; ++i) marks.push_back(top * i / 4);
        return marks;
    }
    // Steps of a quarter or a half of the top's unit read 256 and 512 of the
    // unit below; tenths would read 102.
    double scale = 1;
    // Finds the unit the top is read in. A top of 2300 gives scale 1024, about 2.25 units and a
    // wanted step of 0.45, so the step is half a unit and the marks are 0, 512, 1024, 1536 and
    // 2048.
    for (int unitIndex = 0; unitIndex < 5 && top / scale >= 1024; ++unitIndex) scale *= 1024;
    const double wanted = top / scale / 5;
    double step = 0;
    if (scale > 1 && wanted <= 0.25) step = 0.25;
    else if (scale > 1 && wanted <= 0.5) step = 0.5;
    else {
        // Rounds up to a round step. A top of 150 units wants 30: the magnitude is 10, the
        // candidates 10, 20 and 25 are too small, and 50 is taken. The floor of 1 keeps steps here
        // from going below one unit.
        const double magnitude = std::pow(10, std::floor(std::log10(std::max(1.0, wanted))));
        for (double multiple : {1.0, 2.0, 2.5, 5.0, 10.0}) {
            step = multiple * magnitude;
            if (step >= wanted) break;
        }
    }
    step *= scale;
    // Multiplied, not added up, so rounding errors do not build up. The last mark may lie below
    // the top.
    for (int i = 0; i * step <= top; ++i) marks.push_back(i * step);
    return marks;
}

// A plain mean over the points, not weighted by the time between them.
std::optional<std::pair<std::string, std::string>> summary(ChartUnit unit, const std::vector<ChartPoint>& first) {
    if (first.empty()) return std::nullopt;
    double sum = 0;
    double peak = first.front().value;
    for (const ChartPoint& point : first) {
        sum += point.value;
        peak = std::max(peak, point.value);
    }
    return std::pair{"avg " + valueText(unit, sum / static_cast<double>(first.size())), "peak " + valueText(unit, peak)};
}

// Looks at each point, so the order does not matter for finding the closest. On a tie the earlier
// entry stays: with points at 10 and 20, time 15 gives the one at 10.
std::optional<ChartPoint> nearest(const std::vector<ChartPoint>& points, Date time) {
    std::optional<ChartPoint> best;
    double distance = 0;
    for (const ChartPoint& point : points) {
        const double d = std::abs(point.time.since(time));
        if (!best || d < distance) {
            best = point;
            distance = d;
        }
    }
    return best;
}

std::string onlineText(std::optional<double> fraction) {
    if (!fraction) return "No data";
    return formatFixed(*fraction * 100, 2) + "%";
}

std::string onlineRole(std::optional<double> fraction) {
    if (!fraction) return "textTertiary";
    if (*fraction >= 0.99) return "good";
    if (*fraction >= 0.9) return "warning";
    return "critical";
}

std::string_view segmentWord(ConnectivitySegment::State state) {
    switch (state) {
    case ConnectivitySegment::State::online: return "Online";
    case ConnectivitySegment::State::offline: return "Offline";
    case ConnectivitySegment::State::unknown: return "Not recorded";
    }
    // Reached for a value outside the enum, which is possible because segmentTooltip() casts a
    // plain integer to the state.
    return "Not recorded";
}

// The extra minute keeps a window of exactly one day, 86,400 seconds, on plain times.
bool labelsCarryDate(double span) { return span > 86'460; }

// Tries the steps from fine to coarse and returns the first that puts at most seven marks in the
// window.
std::vector<TimeMark> timeMarks(Bounds window, const std::function<double(Date)>& utcOffset) {
    constexpr double minute = 60, hour = 3600, day = 86'400, week = 7 * day;
    constexpr double steps[] = {1,        2,        5,        10,       15,       30,      minute,   2 * minute,
                                5 * minute, 10 * minute, 15 * minute, 30 * minute, hour,     2 * hour, 3 * hour, 4 * hour,
                                6 * hour, 12 * hour, day,      2 * day,  week,     2 * week};
    constexpr std::size_t most = 7;
    const double since = window.since.unixTime();
    const double until = window.until.unixTime();
    const double span = until - since;
    if (!(span > 0) || !std::isfinite(span)) return {};
    const bool dated = labelsCarryDate(span);
    for (double step : steps) {
        // Dated labels show only month and day, so steps below a day would repeat the same label.
        if (dated && step < day) continue;
        // An estimate first: a second's step over a month would count for ever.
        if (span / step > most + 1) continue;
        // Weeks start on Mondays: 1970-01-05 was one.
        const double phase = step >= week ? 4 * day : 0;
        // Multiples of the step are counted in local time. With an offset of 7200, a step of 3600
        // and a start at 1000, local time is 8200, the next multiple is 10,800, and the mark lands
        // at 3600 in UTC.
        const double offset = utcOffset(window.since);
        double local = std::ceil((since + offset - phase) / step) * step + phase;
        std::vector<TimeMark> marks;
        // Stops once an eighth mark is in, which is enough to reject the step.
        for (; marks.size() <= most; local += step) {
            // Back on UTC with the offset of that moment: past a change of
            // the clock the marks stay on the local hour or midnight.
            const double at = local - utcOffset(Date::fromUnix(local - offset));
            if (at > until) break;
            // A different offset at the mark's own moment can move it before the window's start.
            if (at < since) continue;
            const Date time = Date::fromUnix(at);
            const std::string label = dated                ? Format::monthDay(time)
                                      : step < minute      ? Format::timeWithSeconds(time)
                                                           : Format::time(time);
            marks.push_back({time, label});
        }
        // For a 24-hour window three-hour steps give eight or nine marks and are rejected;
        // four-hour steps give six or seven and are used.
        if (marks.size() <= most) return marks;
    }
    // Even two-week steps gave too many marks, so the axis stays without any.
    return {};
}

}  // namespace vintrel::HistoryRules
