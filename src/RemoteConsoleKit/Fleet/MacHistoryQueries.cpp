// The read side of a Mac's history: chart points, the connectivity strip, the
// share of time online and the CSV export. None of these changes the history.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <span>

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

// Lays points, taken in time order, out as the strip of the window [since, now).
class Strip {
public:
    Strip(Date since, Date now) : since_(since), now_(now), cursor_(since) {}

    void add(const HistoryPoint& p) {
        using State = ConnectivitySegment::State;
        const double d = p.duration();
        const Date pointEnd = p.time.adding(d);
        if (!(pointEnd > since_) || !(p.time < now_)) return;
        const Date a = std::max(since_, p.time);
        const Date b = std::min(now_, pointEnd);
        addSegment(out_, cursor_, a, State::unknown);
        // A point that began before the range shows only its share of it.
        const double f = a > p.time ? b.since(a) / d : 1;
        const Date m = std::min(a.adding(p.knownOnlineSeconds() * f), b);
        const Date q = std::min(m.adding(p.knownOfflineSeconds() * f), b);
        addSegment(out_, a, m, State::online);
        addSegment(out_, m, q, State::offline);
        addSegment(out_, q, b, State::unknown);
        cursor_ = std::max(cursor_, b);
    }

    std::vector<ConnectivitySegment> segments() && {
        addSegment(out_, cursor_, now_, ConnectivitySegment::State::unknown);
        return std::move(out_);
    }

private:
    Date since_;
    Date now_;
    Date cursor_;
    std::vector<ConnectivitySegment> out_;
};

}  // namespace

void MacHistory::visitPoints(Date since, std::optional<Date> until, const std::function<void(HistoryPoint&&)>& visit) const {
    fileAside();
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
    fileAside();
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

std::vector<ConnectivitySegment> MacHistory::connectivity(Date since, Date now) const {
    // The time the last reading or check vouches for counts up to now, yet the
    // history stays as it is. Booking it touches only the buckets from the
    // coverage's and the open point's on (a bucket early is safe), and the
    // point holding the first of them: those few are copied and settled, the
    // rest is read where it lies. Copying and walking the month on every
    // redraw of the strip was a share of the history tab's frame.
    fileAside();
    std::size_t settledFrom = points_.size();
    if (coverage_) {
        Date touched = coverage_->from.adding(-2 * pointInterval);
        if (open_) touched = std::min(touched, open_->start);
        settledFrom = points_.firstAfter(touched);
        if (settledFrom > 0) --settledFrom;
    }
    MacHistory settled(std::vector<HistoryPoint>(points_.begin() + static_cast<std::ptrdiff_t>(settledFrom), points_.end()));
    settled.open_ = open_;
    settled.coverage_ = coverage_;
    settled.advance(now, Upkeep::deferred);

    Strip strip(since, now);
    // A point's span may reach into the window from long before it: every
    // block is asked, only those reaching the window are read.
    points_.visitBlocksReaching(since, settledFrom, [&](std::span<const HistoryPoint> block) {
        for (const HistoryPoint& p : block) strip.add(p);
    });
    for (const HistoryPoint& p : settled.points()) strip.add(p);
    if (const auto open = settled.openPoint()) strip.add(*open);
    return std::move(strip).segments();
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
