#include "RemoteConsoleKit/Fleet/MacHistory.h"

#include <algorithm>
#include <cmath>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

// Buckets are aligned to the Unix epoch. The epoch lies a whole number of
// 5-minute steps before the 2001 reference date, so aligning the 2001 seconds
// gives the same instants without the rounding of a conversion.
Date bucketStart(Date t, double interval) { return Date{std::floor(t.secondsSince2001 / interval) * interval}; }

// A history file is JSON and cannot hold infinities: a mean that overflowed
// is left out rather than stored.
std::optional<double> finiteOrAbsent(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

void MacHistory::Mean::add(std::optional<double> v) {
    if (!v || !std::isfinite(*v)) return;
    sum += *v;
    ++count;
}

std::optional<double> MacHistory::Mean::value() const {
    if (count < 1) return std::nullopt;
    return finiteOrAbsent(sum / static_cast<double>(count));
}

// A sample and a point name their nine figures alike.
template <typename Figures>
void MacHistory::Accumulator::addFigures(const Figures& figures) {
    cpu.add(figures.cpu);
    gpu.add(figures.gpu);
    memory.add(figures.memory);
    swap.add(figures.swapBytes);
    disk.add(figures.disk);
    networkIn.add(figures.networkIn);
    networkOut.add(figures.networkOut);
    diskRead.add(figures.diskRead);
    diskWrite.add(figures.diskWrite);
}

void MacHistory::Accumulator::add(const HistorySample& sample) {
    isOnline = true;
    addFigures(sample);
    // A non-finite reading is no peak either: it could not be stored.
    if (sample.cpu && std::isfinite(*sample.cpu)) {
        const double v = *sample.cpu;
        cpuPeak = std::max(cpuPeak.value_or(v), v);
    }
}

void MacHistory::Accumulator::add(const HistoryPoint& point) {
    isOnline = isOnline || point.isOnline;
    addFigures(point);
    if (point.cpuPeak && std::isfinite(*point.cpuPeak)) cpuPeak = std::max(cpuPeak.value_or(*point.cpuPeak), *point.cpuPeak);
    if (const double online = point.knownOnlineSeconds(); online > 0) cover(online, true);
    if (const double offline = point.knownOfflineSeconds(); offline > 0) cover(offline, false);
}

void MacHistory::Accumulator::cover(double seconds, bool online) {
    const double room = pointInterval - onlineSeconds - offlineSeconds;
    const double amount = std::min(seconds, std::max(room, 0.0));
    if (online) {
        onlineSeconds += amount;
        isOnline = true;
    } else {
        offlineSeconds += amount;
    }
}

HistoryPoint MacHistory::Accumulator::point() const {
    return HistoryPoint{
        .time = start,
        .onlineSeconds = onlineSeconds,
        .offlineSeconds = offlineSeconds,
        .isOnline = isOnline,
        .cpu = cpu.value(),
        .cpuPeak = cpuPeak,
        .gpu = gpu.value(),
        .memory = memory.value(),
        .swapBytes = swap.value(),
        .disk = disk.value(),
        .networkIn = networkIn.value(),
        .networkOut = networkOut.value(),
        .diskRead = diskRead.value(),
        .diskWrite = diskWrite.value(),
    };
}

void MacHistory::record(const HistorySample& sample, std::optional<Date> nextReadingDue, Upkeep upkeep) {
    const Date t = sample.time;
    settle(t);
    switchBucket(bucketStart(t, pointInterval), true, t);
    open_->add(sample);
    coverage_ = Coverage{.taken = t, .from = t, .until = coverageEnd(t, nextReadingDue), .online = true};

    live_.push_back(sample);
    const Date oldest = t.adding(-liveWindow);
    const auto firstKept = std::find_if(live_.begin(), live_.end(), [&](const HistorySample& s) { return !(s.time < oldest); });
    live_.erase(live_.begin(), firstKept);
    liveStamp_ = nextRunStamp();
    finish(upkeep);
}

void MacHistory::recordOffline(Date at, std::optional<Date> nextCheckDue, Upkeep upkeep) {
    settle(at);
    switchBucket(bucketStart(at, pointInterval), false, at);
    coverage_ = Coverage{.taken = at, .from = at, .until = coverageEnd(at, nextCheckDue), .online = false};
    finish(upkeep);
}

void MacHistory::advance(Date to, Upkeep upkeep) {
    settle(to);
    finish(upkeep);
}

// Within one change the buckets close in time order and nothing older joins
// after the first, so one prune at the latest time leaves what a prune after
// each close left.
void MacHistory::noteUpkeep(Date now) { upkeepDue_ = upkeepDue_ ? std::max(*upkeepDue_, now) : now; }

void MacHistory::finish(Upkeep upkeep) {
    if (upkeep == Upkeep::immediate) tidy();
}

void MacHistory::tidy() {
    fileAside();
    if (upkeepDue_) prune(*upkeepDue_);
}

// Closes the open point when a reading or check lands in another bucket, and
// opens the new one.
void MacHistory::switchBucket(Date bucket, bool online, Date now) {
    if (!open_) {
        open_ = Accumulator{.start = bucket, .isOnline = online};
        if (const auto saved = takeSavedPoint(bucket)) open_->add(*saved);
        return;
    }
    if (open_->start == bucket) return;
    if (closeOpenPoint()) noteUpkeep(now);
    open_ = Accumulator{.start = bucket, .isOnline = online};
}

// With nothing recorded since the history was read, the bucket under way
// when the console quit may be the file's newest point, saved as closed. A
// reading in it after the restart goes on with that point: a second one for
// the same bucket would draw over it in the strip and give the charts and
// the export two values at one time. (No bucket has closed yet, so none
// waits aside.)
std::optional<HistoryPoint> MacHistory::takeSavedPoint(Date bucket) {
    if (points_.empty()) return std::nullopt;
    HistoryPoint saved = points_.back();
    if (saved.time != bucket || saved.duration() != pointInterval) return std::nullopt;
    points_.erase(points_.size() - 1, points_.size());
    return saved;
}

Date MacHistory::coverageEnd(Date from, std::optional<Date> due) {
    if (due && *due > from) {
        const double d = due->since(from);
        if (d > maximumCoverage) return from.adding(maximumCoverage);
        return due->adding(std::max(d / 5, minimumCoverageSlack));
    }
    return bucketStart(from, pointInterval).adding(pointInterval);
}

void MacHistory::rescheduleNextReading(Date due, Date at) {
    if (!coverage_ || !coverage_->online) return;
    // A coverage that had run out (the computer slept through the wait)
    // stays ended where it did: nobody watched after it.
    if (!(at < coverage_->until)) return;
    // The poll watched the Mac until the change, however far back the new
    // due time lies, and vouches for it as long as any reading does beyond.
    coverage_->until = std::max(coverageEnd(coverage_->taken, due), at.adding(minimumCoverageSlack));
}

void MacHistory::settle(Date t) {
    if (!coverage_) return;
    const Date end = std::min(t, coverage_->until);
    if (end > coverage_->from) {
        const Coverage running = *coverage_;
        cover(running.from, end, running.online);
        coverage_->from = end;
    }
    // Time past the coverage's end is booked nowhere: it stays unknown.
    if (!(t < coverage_->until)) coverage_.reset();
}

void MacHistory::stopWatching(Date at) {
    settle(at);
    coverage_.reset();
    tidy();
}

void MacHistory::cover(Date from, Date to, bool online) {
    Date cursor = from;
    while (cursor < to) {
        const Date bucket = bucketStart(cursor, pointInterval);
        const Date pieceEnd = std::min(to, bucket.adding(pointInterval));
        cover(pieceEnd.since(cursor), online, bucket);
        // Guards against a bucket start that rounding put after the cursor.
        if (!(pieceEnd > cursor)) break;
        cursor = pieceEnd;
    }
}

void MacHistory::cover(double seconds, bool online, Date bucket) {
    if (open_ && open_->start == bucket) {
        open_->cover(seconds, online);
        return;
    }
    // The point set aside may be the one that holds the bucket.
    fileAside();
    std::optional<Date> latest;
    if (open_) {
        latest = open_->start;
    } else if (!points().empty()) {
        latest = points().back().time;
    }
    if (latest && !(*latest < bucket)) {
        // A bucket in the past: book into the closed point that holds it, or
        // into a new point without figures, placed in time order.
        const std::size_t after = points_.firstAfter(bucket);
        if (after > 0) {
            const HistoryPoint holder = points_[after - 1];
            if (holder.time.adding(holder.duration()) > bucket) {
                points_.update(after - 1, [&](HistoryPoint& p) { p.cover(seconds, online); });
                return;
            }
        }
        HistoryPoint filler{.time = bucket, .onlineSeconds = 0, .offlineSeconds = 0, .isOnline = online};
        filler.cover(seconds, online);
        if (compactedTo_ && bucket < *compactedTo_) compactedTo_.reset();
        points_.insert(after, filler);
        return;
    }
    if (closeOpenPoint()) noteUpkeep(bucket);
    open_ = Accumulator{.start = bucket, .isOnline = online};
    open_->cover(seconds, online);
}

bool MacHistory::closeOpenPoint() {
    if (!open_) return false;
    // Every change to the list files what waits first, so points filed later
    // in the order they closed land where closes at once put them.
    if (aside_.size() >= asideLimit) fileAside();
    if (aside_.empty()) aside_.reserve(asideLimit);
    aside_.push_back(open_->point());
    open_.reset();
    return true;
}

void MacHistory::fileAside() const {
    if (aside_.empty()) return;
    for (HistoryPoint& point : aside_) {
        if (compactedTo_ && point.time < *compactedTo_) compactedTo_.reset();
        // Normally the newest point; a clock that stepped back can make it an
        // older one, which still belongs in time order.
        points_.insert(points_.firstAfter(point.time), std::move(point));
    }
    aside_.clear();
}

void MacHistory::prune(Date now) {
    fileAside();
    if (upkeepDue_ && !(now < *upkeepDue_)) upkeepDue_.reset();
    points_.erase(0, points_.firstNotBefore(now.adding(-retention)));
    compact(now.adding(-detailedRetention));
}

void MacHistory::compact(Date before) {
    const Date cut = bucketStart(before, compactInterval);
    if (compactedTo_ == cut) return;
    compactedTo_ = cut;
    // Found without walking (or unpacking) the month of points before the
    // run, which runs up to the first point at or after the cut.
    const auto first = points_.firstWithoutSpan();
    if (!first || !(first->time < cut)) return;
    const std::size_t runStart = first->index;
    points_.prepareChange(runStart, points_.firstNotBefore(cut));
    auto it = points_.begin() + static_cast<std::ptrdiff_t>(runStart);
    std::vector<HistoryPoint> merged;
    std::vector<HistoryPoint> group;
    // A group holds at most one bucket's points: grown point by point, it
    // was made five times over at each history's compaction.
    group.reserve(static_cast<std::size_t>(compactInterval / pointInterval));
    Date groupBucket;
    for (; it != points_.end(); ++it) {
        HistoryPoint point = *it;
        if (!(point.time < cut)) break;
        const Date bucket = bucketStart(point.time, compactInterval);
        if (!group.empty() && bucket != groupBucket) {
            merged.push_back(merge(group, groupBucket, compactInterval));
            group.clear();
        }
        groupBucket = bucket;
        group.push_back(std::move(point));
    }
    if (group.empty()) return;
    merged.push_back(merge(group, groupBucket, compactInterval));
    const std::size_t runEnd = it.index();
    // Let go of the block it holds, so the changes below need not copy it.
    it = {};

    // In place: the merged points take the run's first slots and only the
    // rest of the run is erased.
    std::size_t slot = runStart;
    for (auto& point : merged) points_.update(slot++, [&](HistoryPoint& p) { p = std::move(point); });
    points_.erase(slot, runEnd);
    points_.packBefore(slot);
}

HistoryPoint MacHistory::merge(const std::vector<HistoryPoint>& points, std::optional<Date> time, std::optional<double> span) {
    HistoryPoint out;
    out.time = time ? *time : (points.empty() ? Date{} : points.front().time);
    out.span = span;
    if (span) {
        double online = 0;
        double offline = 0;
        for (const auto& p : points) {
            online += p.knownOnlineSeconds();
            offline += p.knownOfflineSeconds();
        }
        out.onlineSeconds = finiteOrAbsent(online).value_or(0);
        out.offlineSeconds = finiteOrAbsent(offline).value_or(0);
    }
    out.isOnline = std::any_of(points.begin(), points.end(), [](const HistoryPoint& p) { return p.isOnline; });
    for (const auto& [key, field] : historyPointKeys::optionalFields) {
        if (field == &HistoryPoint::span || field == &HistoryPoint::onlineSeconds || field == &HistoryPoint::offlineSeconds ||
            field == &HistoryPoint::cpuPeak) {
            continue;
        }
        double weighted = 0;
        double weight = 0;
        bool any = false;
        for (const auto& p : points) {
            if (!(p.*field)) continue;
            any = true;
            weighted += p.duration() * *(p.*field);
            weight += p.duration();
        }
        if (any && weight != 0) out.*field = finiteOrAbsent(weighted / weight);
    }
    for (const auto& p : points) {
        if (p.cpuPeak) out.cpuPeak = std::max(out.cpuPeak.value_or(*p.cpuPeak), *p.cpuPeak);
    }
    return out;
}

bool operator==(const MacHistory& a, const MacHistory& b) {
    a.fileAside();
    b.fileAside();
    return a.points_ == b.points_ && a.live_ == b.live_ && a.open_ == b.open_ && a.coverage_ == b.coverage_;
}

// The points of a file read after recording began: only those from before
// the first bucket this run has touched are kept, so nothing recorded since
// is overwritten or doubled.
void MacHistory::adoptEarlier(const MacHistory& earlier, Date now) {
    fileAside();
    std::optional<Date> first = earliest();
    if (coverage_ && (!first || coverage_->from < *first)) first = coverage_->from;
    // A copy shares the file's blocks: a thousand Macs' thirty days arrive
    // without their points being copied on the main thread.
    HistoryPointList merged = earlier.points();
    if (first) {
        const Date cut = bucketStart(*first, pointInterval);
        std::size_t kept = merged.firstNotBefore(cut);
        // The file's point for the bucket recording began in: the console
        // restarted within it, and it goes on in what was recorded there.
        if (kept < merged.size()) {
            const HistoryPoint saved = merged[kept];
            if (saved.time == cut && saved.duration() == pointInterval && !joinRecorded(saved)) ++kept;
        }
        merged.erase(kept, merged.size());
    }
    if (merged.empty()) return;
    for (const HistoryPoint& point : points_) merged.push_back(point);
    points_ = std::move(merged);
    compactedTo_.reset();
    prune(now);
}

bool MacHistory::joinRecorded(const HistoryPoint& saved) {
    if (open_ && open_->start == saved.time) {
        open_->add(saved);
        return true;
    }
    if (points_.empty()) return false;
    const HistoryPoint recorded = points_.front();
    if (recorded.time != saved.time || recorded.duration() != pointInterval) return false;
    // Its readings are no longer counted: the two points count alike.
    Accumulator joined{.start = saved.time};
    joined.add(saved);
    joined.add(recorded);
    points_.update(0, [&](HistoryPoint& p) { p = joined.point(); });
    return true;
}

void MacHistory::clear() {
    points_.clear();
    live_.clear();
    liveStamp_ = nextRunStamp();
    open_.reset();
    aside_.clear();
    coverage_.reset();
    upkeepDue_.reset();
    compactedTo_.reset();
}

std::optional<Date> MacHistory::earliest() const {
    if (!points().empty()) return points().front().time;
    if (open_) return open_->start;
    return std::nullopt;
}

std::optional<HistoryPoint> MacHistory::openPoint() const {
    if (!open_) return std::nullopt;
    return open_->point();
}

MacHistory MacHistory::snapshot() const {
    // Filed here rather than in the copy, whose first change would copy
    // the last block it shares.
    fileAside();
    MacHistory copy;
    copy.points_ = points_;
    copy.open_ = open_;
    copy.upkeepDue_ = upkeepDue_;
    copy.compactedTo_ = compactedTo_;
    return copy;
}

std::vector<HistoryPoint> MacHistory::allPoints() const {
    std::vector<HistoryPoint> all;
    all.reserve(points().size() + 1);
    all.assign(points().begin(), points().end());
    if (open_) all.push_back(open_->point());
    return all;
}

void to_json(nlohmann::json& json, const MacHistory& history) {
    json = Json::object();
    coding::put(json, "points", history.allPoints());
}

void from_json(const nlohmann::json& json, MacHistory& history) {
    history = MacHistory(coding::required<std::vector<HistoryPoint>>(json, "points"));
}

}  // namespace vintrel
