#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "RemoteConsoleKit/Fleet/HistoryPoint.h"
#include "RemoteConsoleKit/Fleet/HistoryPointList.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/RunStamp.h"

namespace vintrel {

// One stretch of the connectivity strip of a history.
struct ConnectivitySegment {
    enum class State { online, offline, unknown };
    Date start;
    Date end;
    State state = State::unknown;
    friend bool operator==(const ConnectivitySegment&, const ConnectivitySegment&) = default;
};

// What the console saw of one Mac over the last 30 days: a point per 30 s for
// the last day and per 5 min before, plus the raw samples of the last 600 s.
// Each reading or offline check vouches for the Mac's state until the next
// one is due (plus a slack); that coverage is booked into the points lazily,
// so a point knows how many of its seconds were online, offline or unknown.
// Plain value logic: every operation takes the time it works at. A copy
// shares the closed points with the original (see HistoryPointList), so it
// costs little however long the history is.
class MacHistory {
public:
    static constexpr double pointInterval = 30;
    static constexpr double detailedRetention = 86'400;
    static constexpr double compactInterval = 300;
    static constexpr double retention = 2'592'000;
    static constexpr double liveWindow = 600;
    static constexpr double maximumCoverage = 600;
    static constexpr double minimumCoverageSlack = 5;

    MacHistory() = default;
    // A history as read from a file: closed points only. A reading in the
    // bucket of the newest goes on with that point.
    explicit MacHistory(std::vector<HistoryPoint> points) : points_(std::move(points)) {}

    // The closed points, oldest first.
    const HistoryPointList& points() const {
        fileAside();
        return points_;
    }
    const std::deque<HistorySample>& live() const { return live_; }
    // Changes whenever the live samples do, and is never the same for two
    // different lists, even across histories: lets a reader keep what it
    // derived from them until they change.
    std::uint64_t liveStamp() const { return liveStamp_; }

    // Closing a bucket makes points expire and day-old ones compact. Every
    // history of a fleet closes its bucket at the same instant, so a caller
    // that keeps many can defer that upkeep and spread it with `tidy`. A
    // deferred close also leaves its point aside rather than in the list,
    // until `fileClosedPoint`, `tidy`, any other change or any read files it:
    // reaching into each history's list at once was most of a fleet's close.
    // Up to `asideLimit` points wait; a close that finds that many files
    // them first. Filing them together reaches into the list once for all.
    enum class Upkeep { immediate, deferred };
    static constexpr std::size_t asideLimit = 4;

    void record(const HistorySample& sample, std::optional<Date> nextReadingDue, Upkeep upkeep = Upkeep::immediate);
    void recordOffline(Date at, std::optional<Date> nextCheckDue, Upkeep upkeep = Upkeep::immediate);
    // `at` is the moment of the change.
    void rescheduleNextReading(Date due, Date at);
    // Asks for what recording reads and writes to be fetched into the cache.
    void prefetchForRecording() const {
        __builtin_prefetch(&coverage_, 1);
        __builtin_prefetch(&open_, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&open_) + sizeof(open_) - 1, 1);
        __builtin_prefetch(&aside_, 1);
    }
    void advance(Date to, Upkeep upkeep = Upkeep::immediate);
    void stopWatching(Date at);
    void prune(Date now);
    // Whether deferred upkeep is left, and doing it: the points come out as
    // if it had been done at once.
    bool hasUpkeepDue() const { return upkeepDue_.has_value() || !aside_.empty(); }
    std::size_t pointsAside() const { return aside_.size(); }
    // Filing changes nothing a reader sees: every read files first.
    void fileClosedPoint() const { fileAside(); }
    // Asks for what filing reaches to be fetched into the cache, in the
    // list's steps (see HistoryPointList::prefetchEnd).
    void prefetchForFiling(int step) const {
        if (!aside_.empty()) points_.prefetchEnd(step);
    }
    void tidy();
    void clear();
    // Puts the points of a history read late (from its file) before the ones
    // recorded since; they are older than anything recorded in this run, but
    // for the file's point of the bucket recording began in, which joins the
    // one recorded there.
    void adoptEarlier(const MacHistory& earlier, Date now);

    std::optional<Date> earliest() const;
    std::vector<HistoryPoint> allPoints() const;
    // The bucket still being filled, as a point; none when there is none.
    std::optional<HistoryPoint> openPoint() const;
    // What saving writes, without live samples and coverage: a copy that
    // shares the closed points, cheap enough to hand every history to a
    // writer thread at once. Upkeep still due goes with it: `tidy` the copy
    // before writing it.
    MacHistory snapshot() const;

    // One point summarising the given ones (at least one when `time` is absent).
    static HistoryPoint merge(const std::vector<HistoryPoint>& points, std::optional<Date> time, std::optional<double> span);
    static Date coverageEnd(Date from, std::optional<Date> due);

    // Reads (none changes the history).
    std::vector<HistoryPoint> points(Date since, std::optional<Date> until, std::int64_t maximumCount) const;
    std::vector<ConnectivitySegment> connectivity(Date since, Date now) const;
    std::optional<double> onlineFraction(Date since, Date now) const;
    // The share of the known time online in a strip already worked out.
    static std::optional<double> onlineShare(const std::vector<ConnectivitySegment>& segments);
    std::string csv(Date since, std::optional<Date> until, const std::vector<HistoryMetric>& metrics) const;

    friend bool operator==(const MacHistory& a, const MacHistory& b);

private:
    struct Mean {
        double sum = 0;
        std::int64_t count = 0;
        void add(std::optional<double> value);
        std::optional<double> value() const;
        friend bool operator==(const Mean&, const Mean&) = default;
    };

    // The bucket still being filled.
    struct Accumulator {
        Date start;
        bool isOnline = false;
        Mean cpu, gpu, memory, swap, disk, networkIn, networkOut, diskRead, diskWrite;
        std::optional<double> cpuPeak;
        double onlineSeconds = 0;
        double offlineSeconds = 0;

        void add(const HistorySample& sample);
        // Counts a point of this bucket (one a file saved, before a restart)
        // as one more reading, and adds its seconds.
        void add(const HistoryPoint& point);
        template <typename Figures>
        void addFigures(const Figures& figures);
        void cover(double seconds, bool online);
        HistoryPoint point() const;
        friend bool operator==(const Accumulator&, const Accumulator&) = default;
    };

    // The time vouched for by the last reading or offline check and not yet
    // booked: [from, until).
    struct Coverage {
        Date taken;
        Date from;
        Date until;
        bool online = false;
        friend bool operator==(const Coverage&, const Coverage&) = default;
    };

    void settle(Date until);
    // Puts the points closes left aside into the list. Reads call it too:
    // what they see is the list a close at once made. A history is read and
    // changed on one thread at a time (other threads get copies), so a read
    // may do this.
    void fileAside() const;
    void noteUpkeep(Date now);
    void finish(Upkeep upkeep);
    bool closeOpenPoint();
    void switchBucket(Date bucket, bool online, Date now);
    std::optional<HistoryPoint> takeSavedPoint(Date bucket);
    // Adds a file's point to what was recorded for its bucket before the
    // file was read; false when nothing was.
    bool joinRecorded(const HistoryPoint& saved);
    void cover(Date from, Date to, bool online);
    void cover(double seconds, bool online, Date bucket);
    void compact(Date before);
    // The points from `since` to `until`, the open one last, in time order.
    void visitPoints(Date since, std::optional<Date> until, const std::function<void(HistoryPoint&&)>& visit) const;

    mutable HistoryPointList points_;
    // The points the last closes left aside, oldest first, not yet in `points_`.
    mutable std::vector<HistoryPoint> aside_;
    // A reading a second joins at the back and leaves at the front: in a
    // vector, each one shifted the whole ten minutes of samples.
    std::deque<HistorySample> live_;
    std::uint64_t liveStamp_ = nextRunStamp();  // histories are read and made on workers too
    std::optional<Accumulator> open_;
    std::optional<Coverage> coverage_;
    // The latest time a closed bucket asked expiry and compaction for.
    std::optional<Date> upkeepDue_;
    // The cut of the last compaction, while no point without a span that is
    // older has joined since: compacting again to the same cut finds nothing,
    // and finding that out walked the whole month.
    mutable std::optional<Date> compactedTo_;
};

// {"points": [...]}: the closed points followed by the open one. Reading gives
// closed points only; live samples and coverage are never stored.
void to_json(nlohmann::json& json, const MacHistory& history);
void from_json(const nlohmann::json& json, MacHistory& history);

}  // namespace vintrel
