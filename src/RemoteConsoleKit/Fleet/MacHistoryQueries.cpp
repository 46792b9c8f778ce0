// The read side of a Mac's history: chart points, the connectivity strip, the
// share of time online and the CSV export. None of these changes the history.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

#include "RemoteConsoleKit/Fleet/DateText.h"
#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

namespace {

bool inRange(const HistoryPoint& p, Date since, std::optional<Date> until) {
    return !(p.time < since) && (!until || !(*until < p.time));
}

void addSegment(std::vector<ConnectivitySegment>& segments, Date from, Date to, ConnectivitySegment::State state) {
    if (!(to > from)) return;
    if (!segments.empty()) {
        ConnectivitySegment& last = segments.back();
        if (last.state == state && std::abs(last.end.since(from)) < 1) {
            last.end = to;
            return;
        }
    }
    segments.push_back({from, to, state});
}

}  // namespace

void MacHistory::visitPoints(Date since, std::optional<Date> until, const std::function<void(HistoryPoint&&)>& visit) const {
    // The closed points are in time order: only the window's are read, not
    // a month of them to chart an hour.
    for (auto it = points_.begin() + static_cast<std::ptrdiff_t>(points_.firstNotBefore(since)); it != points_.end(); ++it) {
        HistoryPoint p = *it;
        if (until && *until < p.time) return;
        visit(std::move(p));
    }
    if (auto open = openPoint(); open && inRange(*open, since, until)) visit(std::move(*open));
}

std::vector<HistoryPoint> MacHistory::points(Date since, std::optional<Date> until, std::int64_t maximumCount) const {
    // Counted first, so a month of points streams into its cells instead of
    // being copied whole (megabytes, every second the chart is redrawn) and
    // reduced afterwards.
    const std::size_t first = points_.firstNotBefore(since);
    const std::size_t last = until ? std::max(first, points_.firstAfter(*until)) : points_.size();
    std::optional<HistoryPoint> open = openPoint();
    if (open && !inRange(*open, since, until)) open.reset();
    const std::size_t count = last - first + (open ? 1 : 0);
    std::vector<HistoryPoint> out;
    if (maximumCount <= 0 || count <= static_cast<std::uint64_t>(maximumCount)) {
        out.reserve(count);
        visitPoints(since, until, [&](HistoryPoint&& p) { out.push_back(std::move(p)); });
        return out;
    }

    const Date end = until ? *until : (open ? open->time : points_[last - 1].time);
    const double width = std::max(end.since(since) / static_cast<double>(maximumCount), pointInterval);
    out.reserve(static_cast<std::size_t>(maximumCount) + 1);
    std::vector<HistoryPoint> group;
    Date cellStart;
    visitPoints(since, until, [&](HistoryPoint&& p) {
        if (!group.empty() && p.time.since(cellStart) >= width) {
            out.push_back(merge(group, std::nullopt, std::nullopt));
            group.clear();
        }
        if (group.empty()) cellStart = since.adding(std::floor(p.time.since(since) / width) * width);
        group.push_back(std::move(p));
    });
    if (!group.empty()) out.push_back(merge(group, std::nullopt, std::nullopt));
    return out;
}

std::vector<ConnectivitySegment> MacHistory::segments(Date since, Date now) const {
    using State = ConnectivitySegment::State;
    std::vector<ConnectivitySegment> out;
    Date cursor = since;
    auto add = [&](const HistoryPoint& p) {
        const double d = p.duration();
        const Date pointEnd = p.time.adding(d);
        if (!(pointEnd > since) || !(p.time < now)) return;
        const Date a = std::max(since, p.time);
        const Date b = std::min(now, pointEnd);
        addSegment(out, cursor, a, State::unknown);
        // A point that began before the range shows only its share of it.
        const double f = a > p.time ? b.since(a) / d : 1;
        const Date m = std::min(a.adding(p.knownOnlineSeconds() * f), b);
        const Date q = std::min(m.adding(p.knownOfflineSeconds() * f), b);
        addSegment(out, a, m, State::online);
        addSegment(out, m, q, State::offline);
        addSegment(out, q, b, State::unknown);
        cursor = std::max(cursor, b);
    };
    // A point's span may reach into the window from long before it: every
    // point is looked at, none copied first.
    for (const HistoryPoint& p : points_) add(p);
    if (const auto open = openPoint()) add(*open);
    addSegment(out, cursor, now, State::unknown);
    return out;
}

std::vector<ConnectivitySegment> MacHistory::connectivity(Date since, Date now) const {
    // The time the last reading or check vouches for counts up to now; the
    // history itself stays as it is.
    MacHistory settled = *this;
    settled.advance(now, Upkeep::deferred);
    return settled.segments(since, now);
}

std::optional<double> MacHistory::onlineFraction(Date since, Date now) const { return onlineShare(connectivity(since, now)); }

std::optional<double> MacHistory::onlineShare(const std::vector<ConnectivitySegment>& segments) {
    double online = 0;
    double known = 0;
    for (const auto& segment : segments) {
        const double length = segment.end.since(segment.start);
        if (segment.state == ConnectivitySegment::State::online) online += length;
        if (segment.state != ConnectivitySegment::State::unknown) known += length;
    }
    if (!(known > 0)) return std::nullopt;
    return online / known;
}

std::string MacHistory::csv(Date since, std::optional<Date> until, const std::vector<HistoryMetric>& metrics) const {
    std::string out = "time,online";
    for (const auto metric : metrics) {
        out += ',';
        out += rawValue(metric);
    }
    out += '\n';
    visitPoints(since, until, [&](HistoryPoint&& p) {
        out += internetDateTime(p.time);
        out += p.isOnline ? ",1" : ",0";
        for (const auto metric : metrics) {
            out += ',';
            if (const auto value = p.value(metric)) out += formatFixed(*value, 4);
        }
        out += '\n';
    });
    return out;
}

}  // namespace vintrel
