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

std::string utcDay(Date date) {
    const auto seconds = saturatingCast<qint64>(std::floor(date.unixTime()));
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

}  // namespace

HistoryRange rangeNamed(std::string_view stored) {
    return fromRawValue<HistoryRange>(stored).value_or(HistoryRange::day);
}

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

Bounds bounds(HistoryRange range, double customStart, double customEnd, Date now) {
    if (auto seconds = span(range)) return {now.adding(-*seconds), now};
    const Date lower = now.adding(-thirtyDays);
    const Date end = isSet(customEnd) ? std::min(Date::fromUnix(customEnd), now) : now;
    Date start = isSet(customStart) ? Date::fromUnix(customStart) : now.adding(-threeDays);
    start = std::max(start, lower);
    return {std::min(start, end.adding(-60)), end};
}

std::string proposedFileName(std::string_view macName, HistoryRange range, Bounds bounds) {
    // The name comes from the Mac: a control character has no place in a
    // file name, and "/" would make a folder of it.
    std::string name;
    for (char c : macName) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/') name += '-';
        else if (byte >= 0x20 && byte != 0x7F) name += c;
    }
    const std::string label = range == HistoryRange::custom ? utcDay(bounds.since) + " to " + utcDay(bounds.until)
                                                            : std::string(rawValue(range));
    return name + " history " + label + ".csv";
}

ChartData::ChartData(const MacHistory& history, HistoryRange range, Bounds bounds) {
    if (range == HistoryRange::live) live_.assign(history.live().begin(), history.live().end());
    else stored_ = history.points(bounds.since, bounds.until, maximumChartPoints);
}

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
    return ByteCountText::binary(value > 0 ? value : 0) + "/s";
}

double yMaximum(ChartUnit unit, const std::vector<std::vector<ChartPoint>>& series) {
    if (unit == ChartUnit::fraction) return 1;
    double largest = 0;
    for (const auto& points : series)
        for (const ChartPoint& point : points) largest = std::max(largest, point.value);
    return std::max(1024.0, 1.15 * largest);
}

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
    return "Not recorded";
}

bool labelsCarryDate(double span) { return span > 86'460; }

}  // namespace vintrel::HistoryRules
