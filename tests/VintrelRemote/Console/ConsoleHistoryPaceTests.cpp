#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

#include "ConsoleHarness.h"
#include "RemoteConsoleKit/Storage/HistoryStore.h"

namespace vintrel {
namespace {

// Histories of new points only are written in turn, a tenth of the fleet
// each minute; quitting and signing out write them all.

// Each atomic write puts a new file in place: its inode tells writes apart.
std::optional<ino_t> fileIdentity(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return info.st_ino;
}

struct PacedFleet {
    ConsoleHarness h;
    std::vector<PairedMac> macs;
    std::vector<std::optional<ino_t>> seen;

    explicit PacedFleet(int count, std::optional<std::string> workspaceID = std::nullopt) {
        for (int i = 0; i < count; ++i) {
            PairedMac mac;
            mac.identity = DeviceIdentity("Mac " + std::to_string(i)).publicIdentity();
            mac.serviceName = mac.identity.name;  // nobody answers under it
            mac.pairedAt = h.clock.now();
            mac.workspaceID = workspaceID;
            macs.push_back(std::move(mac));
        }
        h.writePaired(macs);
        h.make();
        seen.resize(macs.size());
    }

    std::string path(const PairedMac& mac) const { return HistoryStore(h.dataFolder() + "/History").path(mac.id()); }

    // Which Macs' files were written since the last look.
    std::vector<std::size_t> written() {
        h.model->waitForSaves();
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < macs.size(); ++i) {
            const auto now = fileIdentity(path(macs[i]));
            if (now && now != seen[i]) out.push_back(i);
            seen[i] = now;
        }
        return out;
    }
};

TEST(ConsoleHistoryPace, EachMinuteWritesATenthOfTheFleetAndEveryMacInTenMinutes) {
    PacedFleet fleet(20);
    ASSERT_TRUE(fleet.h.start());
    fleet.h.runFor(50);
    EXPECT_TRUE(fleet.written().empty()) << "nothing before the first minute";
    std::vector<int> writes(fleet.macs.size());
    for (int minute = 0; minute < 20; ++minute) {
        fleet.h.runFor(60);
        const auto written = fleet.written();
        EXPECT_EQ(written.size(), 2u) << "minute " << minute;
        for (const std::size_t i : written) ++writes[i];
    }
    for (std::size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i], 2) << "Mac " << i;

    // Quitting writes every history, whatever its turn.
    fleet.h.runFor(30);
    fleet.written();
    fleet.h.model->saveAll();
    EXPECT_EQ(fleet.written().size(), fleet.macs.size());
}

TEST(ConsoleHistoryPace, SigningOutWritesTheHistoriesItKeeps) {
    PacedFleet fleet(4, "workspace");
    ASSERT_TRUE(fleet.h.start());
    fleet.h.runFor(65);
    fleet.written();
    fleet.h.runFor(25);
    const auto recorded = fleet.h.model->session(fleet.macs[3]).history().allPoints();
    fleet.h.model->dropAccountMacs(std::nullopt, true);
    EXPECT_EQ(fleet.written().size(), fleet.macs.size());
    const auto kept = HistoryStore(fleet.h.dataFolder() + "/History").load(fleet.macs[3].id(), fleet.h.clock.now());
    ASSERT_FALSE(kept.history.allPoints().empty());
    ASSERT_FALSE(recorded.empty());
    EXPECT_GE(kept.history.allPoints().back().time, recorded.back().time) << "nothing recorded since the last turn is lost";
}

// Offline Macs close a point every six ticks and keep it aside; each is
// filed in its turn, so a close never finds as many aside as a history keeps
// and has to reach into the list itself.
TEST(ConsoleHistoryPace, EachOfflineMacFilesItsClosedPointsInItsTurn) {
    const std::size_t turns = ConsoleModel::historyFilingTicks;
    PacedFleet fleet(static_cast<int>(turns + 7));  // some Macs share a turn
    ASSERT_TRUE(fleet.h.start());
    const auto bucket = [&] { return std::floor(fleet.h.clock.now().secondsSince2001 / MacHistory::pointInterval); };
    double lastBucket = bucket();
    std::vector<std::size_t> before(fleet.macs.size());
    std::vector<std::size_t> waiting(fleet.macs.size());
    for (std::size_t tick = 0; tick < 4 * turns; ++tick) {
        fleet.h.runFor(ConsoleModel::tickInterval);
        const bool closed = bucket() != lastBucket;
        lastBucket = bucket();
        for (std::size_t i = 0; i < fleet.macs.size(); ++i) {
            const std::size_t aside = fleet.h.model->session(fleet.macs[i]).history().pointsAside();
            EXPECT_FALSE(closed && before[i] == MacHistory::asideLimit && aside == 1) << "a close found a full list aside: Mac " << i;
            const bool filed = aside < before[i] + (closed ? 1 : 0);
            waiting[i] = filed || before[i] == 0 ? 0 : waiting[i] + 1;
            EXPECT_LT(waiting[i], turns) << "Mac " << i << " missed its turn at tick " << tick;
            before[i] = aside;
        }
    }
}

}  // namespace
}  // namespace vintrel
