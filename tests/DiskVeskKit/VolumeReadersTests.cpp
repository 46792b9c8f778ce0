#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "DiskVeskKit/Reading/SystemDiskIOReader.h"
#include "DiskVeskKit/Storage/SystemVolumeReaders.h"
#include "VintrelCore/Process/SystemProcessUsageReader.h"
#include "VintrelCore/Utilities/CommandRunning.h"
#include "support/ToolFixture.h"

namespace vintrel {
namespace {

const std::string diskFixtures = std::string(VINTREL_TEST_DATA_DIR) + "/fixtures";

TEST(MountParser, mountInfoAndWhichMountsCount) {
    const auto mounts = MountParser::mountInfo(testing::toolFixture("proc/mountinfo"));
    ASSERT_EQ(mounts.size(), 8u) << "the broken line is skipped";
    EXPECT_EQ(mounts[0], (MountEntry{"/", "/", "ext4", "/dev/fxa1", false}));
    EXPECT_EQ(mounts[2].mountPoint, "/mnt/My Data");
    const std::pair<MountEntry, bool> rules[] = {
        {{"/", "/", "ext4", "/dev/sda1", true}, true},          // a read-only root still counts
        {{"/", "/media/cd", "iso9660", "/dev/sr0", true}, false},  // another read-only disk does not
        {{"/", "/data", "xfs", "/dev/sdb", false}, true},
        {{"/exports", "/srv/bind", "ext4", "/dev/sda2", false}, false},  // a bind mount repeats a volume
        {{"/", "/mnt/share", "nfs4", "server:/export", false}, false},
        {{"/", "/run", "tmpfs", "tmpfs", false}, false},
    };
    for (const auto& [mount, counts] : rules) EXPECT_EQ(mount.counts(), counts) << mount.mountPoint;
    EXPECT_EQ(MountParser::blockStat("   120     3    960   40  9000  5  200 300 0 0 0\n"), (std::pair<std::uint64_t, std::uint64_t>{960 * 512, 200 * 512}));
    EXPECT_EQ(MountParser::blockStat("1 2 3"), std::nullopt);
}

TEST(SystemVolumeIOReader, countsEachVolumeByItsWholeDisk) {
    const SystemVolumeIOReader reader(VolumeSources{diskFixtures + "/proc/mountinfo", diskFixtures + "/sys"});
    // Both partitions of fxa report the disk's counters; fxb's stat is garbled.
    EXPECT_EQ(reader.read(), (std::vector<VolumeIOCounters>{{"/", "fxa", 960 * 512, 200 * 512}, {"/mnt/My Data", "fxa", 960 * 512, 200 * 512}}));
    try {
        SystemVolumeIOReader(VolumeSources{"/nonexistent", diskFixtures + "/sys"}).read();
        FAIL();
    } catch (const DiskReadError& error) {
        EXPECT_EQ(error.description(), "Linux did not list any mounted drives.");
    }
}

// A statvfs that never answers for one mount until the test lets it go.
class BlockingStat {
public:
    std::optional<FileSystemSize> operator()(const std::string& mountPoint) {
        std::unique_lock lock(mutex_);
        ++calls_[mountPoint];
        if (mountPoint == blocked) released_.wait(lock, [&] { return released; });
        return FileSystemSize{1000, 250, 4096};
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released = true;
        released_.notify_all();
    }
    int calls(const std::string& mountPoint) {
        const std::lock_guard lock(mutex_);
        return calls_[mountPoint];
    }

    std::string blocked;
    bool released = false;

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, int> calls_;
};

TEST(SystemVolumeCapacityReader, aMountThatDoesNotAnswerIsLeftOut) {
    auto stat = std::make_shared<BlockingStat>();
    stat->blocked = "/mnt/My Data";
    const SystemVolumeCapacityReader reader(VolumeSources{diskFixtures + "/proc/mountinfo", diskFixtures + "/sys"},
                                            [stat](const std::string& path) { return (*stat)(path); }, std::chrono::milliseconds(100));
    const auto paths = [](const std::vector<VolumeCapacity>& volumes) {
        std::vector<std::string> out;
        for (const auto& volume : volumes) out.push_back(volume.path);
        return out;
    };

    const auto first = reader.read();
    EXPECT_EQ(paths(first), (std::vector<std::string>{"/", "/data"}));
    EXPECT_EQ(first.front().totalBytes, 1000 * 4096);
    EXPECT_EQ(first.front().strictlyFreeBytes, 250 * 4096);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(paths(reader.read()), (std::vector<std::string>{"/", "/data"}));
    EXPECT_EQ(stat->calls("/mnt/My Data"), 1) << "a mount whose call is still out is not asked again";
    EXPECT_EQ(stat->calls("/"), 4);

    stat->release();
    for (int i = 0; i < 500 && reader.read().size() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(paths(reader.read()), (std::vector<std::string>{"/", "/data", "/mnt/My Data"})) << "once it answers, it is read again";
}

TEST(SystemVolumeReaders, readThisMachineWithinPlausibleBounds) {
    const auto volumes = SystemVolumeCapacityReader().read();
    ASSERT_FALSE(volumes.empty());
    EXPECT_TRUE(volumes.front().isRoot) << "the root volume comes first";
    EXPECT_EQ(volumes.front().name, "Startup disk");
    for (const auto& volume : volumes) {
        EXPECT_GT(volume.totalBytes, 0);
        EXPECT_GE(volume.strictlyFreeBytes, 0);
        EXPECT_LE(volume.strictlyFreeBytes, volume.totalBytes);
    }
    for (const auto& counters : SystemVolumeIOReader().read()) {
        EXPECT_FALSE(counters.device.empty());
        EXPECT_LT(counters.bytesRead, 1ull << 60);
    }
}

class FailingUsage : public ProcessUsageReading {
public:
    ProcessUsageSnapshot read(std::stop_token) const override { throw ProcessUsageError::unavailable("Linux did not list any processes."); }
};

TEST(SystemDiskIOReader, mapsTheUsageReading) {
    const auto result = SystemDiskIOReader(std::make_shared<SystemProcessUsageReader>()).read();
    const auto own = std::find_if(result.counters.begin(), result.counters.end(), [](const DiskCounters& c) { return c.pid == ::getpid(); });
    ASSERT_NE(own, result.counters.end());
    EXPECT_FALSE(own->name.empty());
    EXPECT_THROW(SystemDiskIOReader(std::make_shared<FailingUsage>()).read(), DiskReadError);
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_THROW(SystemDiskIOReader(std::make_shared<SystemProcessUsageReader>()).read(cancelled.get_token()), CommandError);
}

}  // namespace
}  // namespace vintrel
