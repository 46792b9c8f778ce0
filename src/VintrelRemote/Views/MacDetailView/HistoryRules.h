#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/RawValues.h"

namespace vintrel {

// The spans a Mac's history tab shows, ending now, or a custom one.
enum class HistoryRange { live, hour, sixHours, day, week, twoWeeks, month, custom };

template <>
struct RawValues<HistoryRange> {
    static constexpr CaseTable<HistoryRange, 8> table{{
        {HistoryRange::live, "Live"},
        {HistoryRange::hour, "1H"},
        {HistoryRange::sixHours, "6H"},
        {HistoryRange::day, "24H"},
        {HistoryRange::week, "1W"},
        {HistoryRange::twoWeeks, "2W"},
        {HistoryRange::month, "1M"},
        {HistoryRange::custom, "Custom"},
    }};
};

namespace HistoryRules {

inline constexpr std::array<HistoryRange, 8> allRanges{HistoryRange::live, HistoryRange::hour,     HistoryRange::sixHours,
                                                       HistoryRange::day,  HistoryRange::week,     HistoryRange::twoWeeks,
                                                       HistoryRange::month, HistoryRange::custom};
inline constexpr double thirtyDays = 2'592'000;
inline constexpr double threeDays = 259'200;
inline constexpr std::int64_t maximumChartPoints = 720;

// A stored text that names no range reads as 24H.
HistoryRange rangeNamed(std::string_view stored);
// The span in seconds; none for Custom.
std::optional<double> span(HistoryRange range);
std::string_view help(HistoryRange range);

struct Bounds {
    Date since;
    Date until;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};
// Custom starts and ends are Unix seconds, 0 or less (or NaN) for unset: the
// window never starts more than 30 days back, never ends after now and is
// at least a minute long.
Bounds bounds(HistoryRange range, double customStart, double customEnd, Date now);

// The proposed CSV name: the Mac's name with "/" as "-" and control
// characters dropped, " history ", the range's label, ".csv". A custom
// range's label is its UTC dates, "2025-03-01 to 2025-03-04".
std::string proposedFileName(std::string_view macName, HistoryRange range, Bounds bounds);

// ---- Charts

enum class ChartUnit { fraction, rate };

struct ChartPoint {
    Date time;
    double value = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// What one drawing of the tab charts: the live samples for Live, else at
// most 720 stored points of the window, read once for every chart.
class ChartData {
public:
    ChartData(const MacHistory& history, HistoryRange range, Bounds bounds);
    std::vector<ChartPoint> points(HistoryMetric metric) const;

private:
    std::vector<HistorySample> live_;
    std::vector<HistoryPoint> stored_;
};

// "42%" for a fraction, "1.5 MB/s" for a rate (nothing below zero).
std::string valueText(ChartUnit unit, double value);
// The y axis: 0…1 for fractions; for rates 0 to 1.15 × the largest value,
// at least 1024.
double yMaximum(ChartUnit unit, const std::vector<std::vector<ChartPoint>>& series);
// The value axis's marks from 0 to `top`: quarters for fractions; for rates
// about five round figures in the unit the top is written in (256 B/s,
// 2.5 KB/s, 500 KB/s…).
std::vector<double> valueMarks(ChartUnit unit, double top);
// "avg …" and "peak …" of the first series; none without points.
std::optional<std::pair<std::string, std::string>> summary(ChartUnit unit, const std::vector<ChartPoint>& first);
// The point closest in time; the first of equally close ones.
std::optional<ChartPoint> nearest(const std::vector<ChartPoint>& points, Date time);

// "99.95%" and its colour role, or "No data".
std::string onlineText(std::optional<double> fraction);
std::string onlineRole(std::optional<double> fraction);
std::string_view segmentWord(ConnectivitySegment::State state);
// Whether time labels carry the date: spans over a day and a minute do.
bool labelsCarryDate(double span);

// The time axis's marks: round times of the local clock (whole minutes,
// hours, midnights, Mondays) at the finest step that puts at most seven in
// the window, each with its label. A window whose labels carry only the date
// takes whole days at least, so no two labels read alike. `utcOffset` tells
// how far the local clock stands ahead of UTC at a moment.
struct TimeMark {
    Date time;
    std::string label;
    friend bool operator==(const TimeMark&, const TimeMark&) = default;
};
std::vector<TimeMark> timeMarks(Bounds window, const std::function<double(Date)>& utcOffset);

}  // namespace HistoryRules
}  // namespace vintrel
