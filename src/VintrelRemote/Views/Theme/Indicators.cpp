/*
 * Computes what the small indicators draw, as plain functions without state: colours, bar widths,
 * sparkline points, status texts and animation phases. The fraction helpers build on
 * drawnFraction(), so missing, NaN and out-of-range readings are settled in one place. The
 * animation functions take the moment as an argument, and the rounding functions turn nearly equal
 * values into equal ones so that callers can skip a redraw.
 */
#include "Indicators.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel {

PaletteRole levelRole(std::optional<double> fraction) {
    if (!fraction) return PaletteRole::textTertiary;
    if (*fraction >= 0.9) return PaletteRole::critical;
    if (*fraction >= 0.7) return PaletteRole::warning;
    return PaletteRole::accent;
}

std::optional<PaletteRole> percentLabelRole(std::optional<double> fraction, bool colored) {
    // A missing value is dimmed even when colouring is off; only an actual reading can take the
    // primary colour.
    if (!fraction) return PaletteRole::textTertiary;
    if (colored) return levelRole(fraction);
    return std::nullopt;
}

double drawnFraction(std::optional<double> fraction) {
    // Written as a negated comparison so that NaN, which fails every comparison, lands at 0
    // together with negatives.
    if (!fraction || !(*fraction > 0)) return 0;
    return std::min(*fraction, 1.0);
}

double usageBarFillWidth(std::optional<double> fraction, double height, double width) {
    if (!fraction) return 0;
    // The height is the least width that still draws a round end: in a bar 100 wide and 6 high,
    // 0.5 fills 50, but 0.03 fills 6 rather than 3.
    return std::max(height, std::max(width, 0.0) * drawnFraction(fraction));
}

std::vector<SparkPoint> sparklinePoints(const std::vector<double>& values, std::optional<double> maximum,
                                        double width, double height) {
    std::vector<SparkPoint> points;
    if (values.size() < 2) return points;
    double top = maximum ? *maximum : *std::max_element(values.begin(), values.end());
    // NaN fails the comparison and becomes the floor too.
    if (!(top >= 0.000001)) top = 0.000001;
    // One point per pixel column at most: more only cost drawing. A column
    // keeps the highest of its values, so that a short peak still shows.
    const std::size_t columns = static_cast<std::size_t>(std::max(width, 1.0)) + 1;
    const std::size_t count = std::min(values.size(), columns);
    const double step = width / static_cast<double>(count - 1);
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Integer division splits the values into adjoining runs that skip none: 10 values in 4
        // columns start at 0, 2, 5 and 7. With no more values than columns each run is a single
        // value.
        double value = values[i * values.size() / count];
        for (std::size_t j = i * values.size() / count + 1; j < (i + 1) * values.size() / count; ++j) {
            value = std::max(value, values[j]);
        }
        const double level = drawnFraction(value / top);
        // Leaves 1 point free at both edges: in a height of 20, level 1 gives y 1, level 0.5 gives
        // 10 and level 0 gives 19.
        points.push_back({static_cast<double>(i) * step, 1 + (height - 2) * (1 - level)});
    }
    return points;
}

std::vector<SparkPoint> sparklineArea(const std::vector<SparkPoint>& points, double height) {
    if (points.size() < 2) return {};
    std::vector<SparkPoint> area;
    area.reserve(points.size() + 2);
    // Starts and ends on the bottom edge under the outer points, so the closing line runs along
    // that edge.
    area.push_back({points.front().x, height});
    area.insert(area.end(), points.begin(), points.end());
    area.push_back({points.back().x, height});
    return area;
}

std::string_view statusKindName(SessionStatus::Kind kind) {
    switch (kind) {
    case SessionStatus::Kind::online: return "online";
    case SessionStatus::Kind::connecting: return "connecting";
    case SessionStatus::Kind::offline: return "offline";
    }
    // Reached only by a value outside the enumerators, which counts as offline like an unknown
    // name does.
    return "offline";
}

SessionStatus::Kind statusKindNamed(std::string_view name) {
    if (name == "online") return SessionStatus::Kind::online;
    if (name == "connecting") return SessionStatus::Kind::connecting;
    return SessionStatus::Kind::offline;
}

std::string statusWord(const SessionStatus& status) {
    switch (status.kind) {
    case SessionStatus::Kind::online: return "Online";
    case SessionStatus::Kind::connecting: return "Connecting";
    case SessionStatus::Kind::offline: return "Offline";
    }
    return "Offline";
}

PaletteRole statusWordColor(const SessionStatus& status) {
    return status.isOnline() ? PaletteRole::good : PaletteRole::textSecondary;
}

StatusDotLook statusDotLook(const SessionStatus& status, std::optional<ConnectionRoute> route) {
    switch (status.kind) {
    // The reason for being offline, where there is one, takes the place of the plain word here,
    // unlike in statusWord().
    case SessionStatus::Kind::offline: return {PaletteRole::textTertiary, false, status.reason.value_or("Offline")};
    case SessionStatus::Kind::connecting: return {PaletteRole::warning, false, "Connecting\u2026"};
    case SessionStatus::Kind::online: break;
    }
    if (!route) return {PaletteRole::good, true, "Connected"};
    const std::string text =
        *route == ConnectionRoute::relay ? "Connected through the relay" : "Connected over the local network";
    return {PaletteRole::good, true, text};
}

double liveDotPhase(double seconds, bool reduceMotion) {
    if (reduceMotion || !std::isfinite(seconds)) return 1;
    double cycle = std::fmod(seconds, 1.6);
    // fmod keeps the sign of its argument, so a moment before the reference is brought into the
    // cycle here.
    if (cycle < 0) cycle += 1.6;
    const double f = cycle / 1.6;
    // Fast at first, then slowing: halfway, at 0.8 s, the phase is already 1 - 0.125 = 0.875.
    return 1 - std::pow(1 - f, 3);
}

double liveDotShownPhase(double phase) { return std::round(phase * 16) / 16; }

double screenLength(double points) { return std::isfinite(points) ? std::round(points * 2) / 2 : points; }

double screenOpacity(double opacity) { return std::isfinite(opacity) ? std::round(opacity * 64) / 64 : opacity; }

double screenArc(double fraction, double radius) {
    // Half-point steps along the whole circumference.
    const double steps = std::floor(2 * 2 * std::numbers::pi * std::max(0.0, radius));
    if (!std::isfinite(fraction) || !std::isfinite(steps) || steps < 1) return fraction;
    return std::round(fraction * steps) / steps;
}

double spinnerAngle(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    // The floor comes before the remainder, so the wheel moves only in whole bars: 0.2 s gives
    // 1.5, hence step 1 and 45 degrees.
    double step = std::fmod(std::floor(seconds * 7.5), 8);
    if (step < 0) step += 8;
    return 45 * step;
}

std::vector<double> segmentWidths(const std::vector<double>& values, double total, double width) {
    std::vector<double> widths;
    widths.reserve(values.size());
    for (double value : values) {
        const double share = total > 0 ? value / total : 0;
        // For 50 of a total of 200 in a width of 100, the share is 25 and 23 are drawn. A part
        // whose share is 2 points or less disappears.
        const double drawn = width * share - 2;
        widths.push_back(drawn > 0 ? drawn : 0);
    }
    return widths;
}

}  // namespace vintrel
