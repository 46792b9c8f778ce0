#include <gtest/gtest.h>

#include <random>

#include "RemoteConsoleKit/Fleet/HistoryPointList.h"
#include "RemoteConsoleKit/Fleet/MacHistory.h"
#include "RemoteConsoleKit/Storage/HistoryFileCoding.h"

namespace vintrel {
namespace {

const Date listStart = Date::fromUnix(1714557600);

HistoryPoint numbered(int n) { return HistoryPoint{.time = listStart.adding(30.0 * n), .isOnline = true, .cpu = n / 1000.0}; }

std::vector<HistoryPoint> numberedPoints(int from, int count) {
    std::vector<HistoryPoint> points;
    for (int i = 0; i < count; ++i) points.push_back(numbered(from + i));
    return points;
}

std::vector<HistoryPoint> listed(const HistoryPointList& list) { return std::vector<HistoryPoint>(list.begin(), list.end()); }

// The points as the block-by-block reading gives them.
std::vector<HistoryPoint> visited(const HistoryPointList& list) {
    std::vector<HistoryPoint> points;
    list.visitBlocks([&](std::span<const HistoryPoint> block) { points.insert(points.end(), block.begin(), block.end()); });
    return points;
}

// Random inserts, erases and changes across block boundaries, checked against
// a plain vector after every step, with a copy taken now and then that must
// keep what it held whatever the original does afterwards.
TEST(HistoryPointList, BehavesAsAVectorAndCopiesKeepWhatTheyHeld) {
    std::mt19937 random(7);
    const std::size_t block = HistoryPointList::blockSize;
    std::vector<HistoryPoint> model = numberedPoints(0, static_cast<int>(3 * block + 17));
    HistoryPointList list(model);
    std::vector<std::pair<HistoryPointList, std::vector<HistoryPoint>>> copies;
    int next = 100'000;
    for (int step = 0; step < 3000; ++step) {
        const auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
        switch (pick(6)) {
            case 0:
            case 1: {
                const std::size_t at = pick(4) == 0 ? model.size() : pick(model.size());
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), numbered(next));
                list.insert(at, numbered(next++));
                break;
            }
            case 2: {
                if (model.empty()) break;
                const std::size_t first = pick(model.size() - 1);
                const std::size_t last = std::min(model.size(), first + pick(pick(3) == 0 ? 2 * block : 12));
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(first), model.begin() + static_cast<std::ptrdiff_t>(last));
                list.erase(first, last);
                break;
            }
            case 3: {
                if (model.empty()) break;
                const std::size_t at = pick(model.size() - 1);
                model[at].cpuPeak = step;
                list.update(at, [&](HistoryPoint& p) { p.cpuPeak = step; });
                break;
            }
            case 4:
                copies.emplace_back(list, model);
                break;
            case 5:
                list.packBefore(pick(model.size()));
                break;
            default:
                model.push_back(numbered(next));
                list.push_back(numbered(next++));
        }
        ASSERT_EQ(list.size(), model.size()) << "step " << step;
        ASSERT_EQ(listed(list), model) << "step " << step;
        ASSERT_EQ(visited(list), model) << "step " << step;
        if (!model.empty()) {
            EXPECT_EQ(list.front(), model.front());
            EXPECT_EQ(list.back(), model.back());
        }
    }
    ASSERT_FALSE(copies.empty());
    for (const auto& [copy, held] : copies) {
        EXPECT_EQ(listed(copy), held);
        EXPECT_EQ(visited(copy), held);
    }
    // Blocks stay reasonably full however the points came and went.
    EXPECT_LE(list.blockCount(), 2 * (list.size() / block) + 2);
}

// Blocks compaction has passed are packed, all but the first, whose points
// expire next; the points read back unchanged.
TEST(HistoryPointList, PackingBeforeAPointKeepsItsPointsAndTheFirstBlock) {
    const std::size_t block = HistoryPointList::blockSize;
    HistoryPointList list(numberedPoints(0, static_cast<int>(5 * block)));
    // A change unpacks each block it touches.
    for (std::size_t at = 0; at < list.size(); at += block) list.update(at, [](HistoryPoint& p) { p.cpuPeak = 1; });
    const std::vector<HistoryPoint> held = listed(list);
    const std::size_t unpacked = list.storedBytes();

    list.packBefore(block + 1);
    EXPECT_EQ(list.storedBytes(), unpacked);
    list.packBefore(3 * block + 1);
    const std::size_t packed = list.storedBytes();
    EXPECT_LT(packed, unpacked - block * sizeof(HistoryPoint));
    EXPECT_EQ(listed(list), held);
    EXPECT_EQ(visited(list), held);
    list.packBefore(3 * block + 1);
    EXPECT_EQ(list.storedBytes(), packed);
}

// Room readied ahead is what new and unpacked blocks are made in, and a
// block packed gives its room back unless a copy still holds it; no more
// than the limit ever waits.
TEST(HistoryPointList, BlocksTakeTheSpareRoomAndPackingGivesItBack) {
    const std::size_t block = HistoryPointList::blockSize;
    std::vector<HistoryPoint> model = numberedPoints(0, static_cast<int>(5 * block));
    HistoryPointList list(model);
    HistoryPointList::stockSpareRoom();
    ASSERT_EQ(HistoryPointList::spareRoom(), HistoryPointList::spareBlocks);

    // Four packed blocks unpacked by a change each, and a new last block.
    for (std::size_t at = 0; at < 4 * block; at += block) {
        list.update(at, [](HistoryPoint& p) { p.cpuPeak = 1; });
        model[at].cpuPeak = 1;
    }
    list.push_back(numbered(static_cast<int>(5 * block)));
    model.push_back(numbered(static_cast<int>(5 * block)));
    EXPECT_EQ(HistoryPointList::spareRoom(), HistoryPointList::spareBlocks - 5);

    list.packBefore(3 * block + 1);
    EXPECT_EQ(HistoryPointList::spareRoom(), HistoryPointList::spareBlocks - 3) << "blocks 1 and 2 gave theirs back";
    const HistoryPointList copy = list;
    list.packBefore(4 * block + 1);
    EXPECT_EQ(HistoryPointList::spareRoom(), HistoryPointList::spareBlocks - 3) << "the copy keeps block 3's room";
    EXPECT_EQ(listed(list), model);
    EXPECT_EQ(listed(copy), model);

    list.update(block, [](HistoryPoint& p) { p.cpuPeak = 2; });
    HistoryPointList::stockSpareRoom();
    list.packBefore(2 * block + 1);
    EXPECT_EQ(HistoryPointList::spareRoom(), HistoryPointList::spareBlocks) << "no more than the limit waits";
}

// The first point without a span, which compaction starts from, is found
// right after each change in time order: points with and without spans
// joining at the end and in the past, spans given and taken, points expiring.
TEST(HistoryPointList, FindsTheFirstPointWithoutASpanAfterEveryChange) {
    std::mt19937 random(11);
    const auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
    // Whole minutes apart, so that a point fits between any two.
    const auto at = [](std::size_t minute, bool spanned) {
        return HistoryPoint{.time = listStart.adding(60.0 * static_cast<double>(minute)), .span = spanned ? std::optional(60.0) : std::nullopt};
    };
    std::vector<HistoryPoint> model;
    for (std::size_t m = 0; m < 5 * HistoryPointList::blockSize; ++m) model.push_back(at(2 * m, m < 4 * HistoryPointList::blockSize));
    HistoryPointList list(model);
    const auto minuteOf = [](const HistoryPoint& p) { return static_cast<std::size_t>(p.time.since(listStart) / 60); };
    for (int step = 0; step < 2000; ++step) {
        switch (pick(4)) {
            case 0: {
                const HistoryPoint point = at(model.empty() ? 0 : minuteOf(model.back()) + 2, pick(1) == 0);
                model.push_back(point);
                list.push_back(point);
                break;
            }
            case 1: {
                // Between two points with room between them, in the past.
                if (model.size() < 2) break;
                const std::size_t index = 1 + pick(model.size() - 2);
                const std::size_t minute = minuteOf(model[index - 1]) + 1;
                if (minute >= minuteOf(model[index])) break;
                const HistoryPoint point = at(minute, pick(2) == 0);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(index), point);
                list.insert(index, point);
                break;
            }
            case 2: {
                if (model.empty()) break;
                const std::size_t first = pick(4) == 0 ? pick(model.size() - 1) : 0;
                const std::size_t last = std::min(model.size(), first + pick(12));
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(first), model.begin() + static_cast<std::ptrdiff_t>(last));
                list.erase(first, last);
                break;
            }
            default: {
                if (model.empty()) break;
                const std::size_t index = pick(model.size() - 1);
                const std::optional<double> span = model[index].span ? std::nullopt : std::optional(300.0);
                model[index].span = span;
                list.update(index, [&](HistoryPoint& p) { p.span = span; });
            }
        }
        const auto expected = std::find_if(model.begin(), model.end(), [](const HistoryPoint& p) { return !p.span; });
        const auto found = list.firstWithoutSpan();
        ASSERT_EQ(found.has_value(), expected != model.end()) << "step " << step;
        if (found) {
            ASSERT_EQ(found->index, static_cast<std::size_t>(expected - model.begin())) << "step " << step;
            ASSERT_EQ(found->time, expected->time) << "step " << step;
        }
    }
}

TEST(HistoryPointList, ACopyOfAFullHistoryIsAFewBlocks) {
    const HistoryPointList list(numberedPoints(0, 11'231));
    const HistoryPointList copy = list;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.blockCount(), (11'231 + HistoryPointList::blockSize - 1) / HistoryPointList::blockSize);
    EXPECT_TRUE(copy.sharesPointWith(list, 5000)) << "the copy shares the points";
    EXPECT_EQ(copy, list);

    // Points that join a shared list leave its blocks alone.
    HistoryPointList grown = list;
    for (int i = 0; i < 3; ++i) grown.push_back(numbered(11'231 + i));
    EXPECT_TRUE(grown.sharesPointWith(list, 11'230));
    EXPECT_EQ(grown.size(), 11'234u);
    EXPECT_EQ(list.size(), 11'231u);
}

TEST(MacHistorySnapshot, SavesWhatTheHistoryHeldWhenItWasTaken) {
    // A day and a half of points, so recording on compacts and prunes too.
    std::vector<HistoryPoint> points;
    for (int i = 0; i < 4000; ++i) points.push_back(numbered(i - 4000));
    MacHistory history(points);
    history.prune(listStart);
    for (int s = 0; s < 70; s += 2) history.record(HistorySample{.time = listStart.adding(s), .cpu = 0.5}, listStart.adding(s + 2));
    history.recordOffline(listStart.adding(75), listStart.adding(80));

    const MacHistory snapshot = history.snapshot();
    const std::string saved = historyFile::encode(history);
    EXPECT_EQ(snapshot.allPoints(), history.allPoints());
    EXPECT_TRUE(snapshot.live().empty()) << "live samples are never saved";

    // Hours more of readings: buckets close, old points are compacted and
    // expire, and coverage is booked into closed points.
    for (double s = 80; s < 4 * 3600; s += 10) history.record(HistorySample{.time = listStart.adding(s), .cpu = 0.9}, listStart.adding(s + 10));
    history.prune(listStart.adding(40 * 86400));
    EXPECT_NE(historyFile::encode(history), saved);

    EXPECT_EQ(historyFile::encode(snapshot), saved);
    EXPECT_EQ(historyFile::decode(saved).allPoints(), historyFile::decode(historyFile::encode(snapshot)).allPoints());
}

}  // namespace
}  // namespace vintrel
