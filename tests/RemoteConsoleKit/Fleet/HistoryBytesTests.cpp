#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"
#include "RemoteCrypto/Identity.h"

namespace vintrel {
namespace {

// Histories kept in memory however compactly must save to the very bytes
// the plain form of every point wrote, and read back to the same points. The
// digests below were taken from files written while each point was still
// held whole, field by field.

const Date monthEnd = Date::fromUnix(1714557600);

std::string digest(const std::string& text) {
    return Digest::sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Reproducible on every platform: raw engine bits, no library distribution.
class Figures {
public:
    explicit Figures(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t bits() { return engine_(); }
    double unit() { return static_cast<double>(bits() >> 11) * 0x1.0p-53; }
    bool chance(unsigned percent) { return bits() % 100 < percent; }
    // The shapes figures take: noisy fractions, whole byte counts, rates,
    // small halves, zero, and absent.
    std::optional<double> figure() {
        switch (bits() % 8) {
            case 0: return std::nullopt;
            case 1: return 0.0;
            case 2: return static_cast<double>(bits() % 40'000'000'000ULL);
            case 3: return static_cast<double>(bits() % 2000) / 2;
            case 4: return unit() * 1e7;
            default: return unit();
        }
    }

private:
    std::mt19937_64 engine_;
};

// A month as a file would hold it: 5-minute points, then a day of 30-second
// ones, with gaps, points without accounts and every shape of figure.
MacHistory fileMonth(Figures& f) {
    std::vector<HistoryPoint> points;
    for (Date t = monthEnd.adding(-MacHistory::retention + 300); t < monthEnd; ) {
        const bool detailed = !(t < monthEnd.adding(-MacHistory::detailedRetention));
        const double step = detailed ? 30 : 300;
        if (!f.chance(3)) {
            HistoryPoint p{.time = t, .isOnline = !f.chance(10)};
            if (!detailed) p.span = 300;
            if (!f.chance(5)) {
                p.onlineSeconds = f.chance(80) ? step : std::floor(f.unit() * step);
                p.offlineSeconds = f.chance(80) ? 0 : f.unit() * 7;
            }
            for (const auto& [key, field] : historyPointKeys::optionalFields) {
                if (key == "sp" || key == "os" || key == "fs") continue;
                p.*field = f.figure();
            }
            points.push_back(p);
        }
        t = t.adding(step);
    }
    return MacHistory(std::move(points));
}

HistorySample sampleAt(Figures& f, Date t) {
    HistorySample s{.time = t};
    s.cpu = f.figure();
    s.gpu = f.figure();
    s.memory = f.unit();
    s.swapBytes = f.figure();
    s.disk = f.unit();
    s.networkIn = f.figure();
    s.networkOut = f.figure();
    s.diskRead = f.figure();
    s.diskWrite = f.figure();
    return s;
}

// Hours of a Mac's life on top of a month read from its file: readings at
// changing paces, offline checks, reschedules, stops, clock jumps that make
// points expire and compact, a late file adopted, and now and then a clear.
// Every checkpoint's bytes go into one digest, so any point that came out
// different anywhere on the way shows.
std::string lifeDigest(std::uint64_t seed, int steps) {
    Figures f(seed);
    MacHistory history = fileMonth(f);
    history.prune(monthEnd);
    Date t = monthEnd;
    std::string trail;
    for (int step = 0; step < steps; ++step) {
        switch (f.bits() % 20) {
            case 0: {
                // Offline for a while, checked every 5 s.
                const int checks = static_cast<int>(f.bits() % 40);
                for (int i = 0; i < checks; ++i, t = t.adding(5)) history.recordOffline(t, t.adding(5));
                break;
            }
            case 1: history.rescheduleNextReading(t.adding(f.unit() * 90), t); break;
            case 2: history.stopWatching(t); t = t.adding(f.unit() * 4000); break;
            case 3:
                // The console was not running: hours to days pass.
                t = t.adding(f.unit() * 3 * 86400);
                history.prune(t);
                break;
            case 4: history.advance(t); break;
            case 5:
                if (f.chance(30)) {
                    MacHistory late = fileMonth(f);
                    history.adoptEarlier(late, t);
                }
                break;
            case 6:
                if (f.chance(5)) history.clear();
                break;
            case 7:
                // A reading from a clock that stepped back.
                history.record(sampleAt(f, t.adding(-f.unit() * 200)), t.adding(2));
                break;
            default: {
                const double pace = f.chance(50) ? 1 : f.chance(50) ? 2 + static_cast<double>(f.bits() % 9) : 60;
                const int readings = static_cast<int>(f.bits() % 200);
                for (int i = 0; i < readings; ++i) {
                    history.record(sampleAt(f, t), t.adding(pace));
                    t = t.adding(pace + (f.chance(5) ? f.unit() * 20 : 0));
                }
            }
        }
        if (step % 10 == 9) trail += digest(historyFile::encode(history));
    }
    trail += digest(historyFile::encode(history));
    return digest(trail);
}

TEST(HistoryBytes, AMonthReadFromAFileSavesToTheSameBytes) {
    Figures f(36);
    const MacHistory month = fileMonth(f);
    const std::string text = historyFile::encode(month);
    EXPECT_EQ(digest(text), "a52687a7482f8efd0a813a0132068becfe66f4bfbf5ccddf9a0bcadc20c69977");
    EXPECT_EQ(historyFile::encode(historyFile::decode(text)), text);
    MacHistory pruned = historyFile::decode(text);
    pruned.prune(monthEnd.adding(3600));
    EXPECT_EQ(digest(historyFile::encode(pruned)), "74d2f84a1b4cd9b5c2f68f043531d22c1bb9a8c1042457b9a44c8f57df33ad63");
}

TEST(HistoryBytes, RecordedCompactedExpiredAndAdoptedPointsSaveAsBefore) {
    const struct {
        std::uint64_t seed;
        int steps;
        const char* expected;
    } cases[] = {
        {1, 120, "9b4f2164a6d6ddfd96c39b9a871a86ad587ee2d55a964f755a6756b845075a5c"},
        {2, 120, "0037b841826f2926c59252025f5e393011a68f6999db592b204297a219dcb45a"},
        {3, 300, "21fe2095fe2156778e6b7d027788036f056593047fc8a1affb9b6739186ddb46"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(lifeDigest(c.seed, c.steps), c.expected);
    }
}

// A fleet defers the upkeep of closed buckets and does it a share of the
// Macs at a time. Whenever a history has caught up, and in every snapshot a
// writer tidies before saving, its points must be the very ones immediate
// upkeep stores: over five-minute compaction steps, expiry, readings and
// offline checks, for a Mac whose turn comes early or late in the step.
TEST(HistoryBytes, DeferredUpkeepStoresWhatImmediateUpkeepStores) {
    constexpr auto deferredUpkeep = MacHistory::Upkeep::deferred;
    for (const int turn : {0, 37, 59}) {
        SCOPED_TRACE(turn);
        Figures f(static_cast<std::uint64_t>(40 + turn));
        MacHistory immediate = fileMonth(f);
        immediate.prune(monthEnd);
        MacHistory deferred = immediate;
        Date t = monthEnd;
        for (int tick = 0; tick < 12 * 25; ++tick) {
            // Five minutes read every second, five offline checked each tick.
            if ((tick / 60) % 2 == 0) {
                for (int i = 0; i < 5; ++i) {
                    const HistorySample reading = sampleAt(f, t.adding(i));
                    immediate.record(reading, t.adding(i + 1));
                    deferred.record(reading, t.adding(i + 1), deferredUpkeep);
                }
            } else {
                immediate.recordOffline(t, t.adding(5));
                deferred.recordOffline(t, t.adding(5), deferredUpkeep);
            }
            t = t.adding(5);
            if (tick % 60 == turn) {
                deferred.tidy();
                EXPECT_FALSE(deferred.hasUpkeepDue());
                EXPECT_EQ(historyFile::encode(deferred), historyFile::encode(immediate)) << "tick " << tick;
            }
            if (tick % 41 == 7) {
                MacHistory saved = deferred.snapshot();
                saved.tidy();
                EXPECT_EQ(historyFile::encode(saved), historyFile::encode(immediate.snapshot())) << "tick " << tick;
            }
        }
    }
}

}  // namespace
}  // namespace vintrel
