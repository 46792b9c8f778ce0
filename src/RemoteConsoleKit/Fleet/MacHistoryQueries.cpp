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
    std::vector<HistoryPoint> kept;
    visitPoints(since, until, [&](HistoryPoint&& p) { kept.push_back(std::move(p)); });
    if (maximumCount <= 0 || kept.size() <= static_cast<std::uint64_t>(maximumCount)) return kept;

    const Date end = until ? *until : kept.back().time;
    const double width = std::max(end.since(since) / static_cast<double>(maximumCount), pointInterval);
    std::vector<HistoryPoint> reduced;
    std::vector<HistoryPoint> group;
    Date cellStart;
    for (auto& p : kept) {
        if (!group.empty() && p.time.since(cellStart) >= width) {
            reduced.push_back(merge(group, std::nullopt, std::nullopt));
            group.clear();
        }
        if (group.empty()) cellStart = since.adding(std::floor(p.time.since(since) / width) * width);
        group.push_back(std::move(p));
    }
    if (!group.empty()) reduced.push_back(merge(group, std::nullopt, std::nullopt));
    return reduced;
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

std::optional<double> MacHistory::onlineFraction(Date since, Date now) const {
    double online = 0;
    double known = 0;
    for (const auto& segment : connectivity(since, now)) {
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
