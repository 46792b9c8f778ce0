/*
 * Feeds readings with explicit times into a VitalsSampler and checks the MacVitals it builds up,
 * then checks what a MacVitals derives by itself: its issue text, GPU share, history sample and
 * usage level. Readings of levels, such as memory or volume capacity, show at once. Running
 * counters, such as CPU ticks or bytes, need a second reading at a later time, because their value
 * is the difference between the two. A reading of one kind must leave the fields of the other
 * kinds as they were.
 */
#include <gtest/gtest.h>

#include "FleetFixtures.h"
#include "RemoteConsoleKit/Fleet/MacVitals.h"

namespace vintrel {
namespace {

using testing::VitalsBuilder;
using testing::volume;

// Tests pass times as offsets from this one, so elapsed seconds are exact and no result depends on
// the real clock.
const Date vitalsTime{736'000'000};

// Ticks are running totals, not a share: usage appears only between two snapshots. Every core gets
// the same counts; load and thermal level are fixed so tests can look for them.
CPUSnapshot snapshot(std::uint32_t busyTicks, std::uint32_t idleTicks, int cores = 1) {
    CPUSnapshot s;
    for (int i = 0; i < cores; ++i) s.cores.push_back(CoreTicks{.user = busyTicks, .system = 0, .idle = idleTicks, .nice = 0});
    s.loadAverage = {1.5, 1.0, 0.5};
    s.thermal = ThermalLevel::fair;
    return s;
}

TEST(VitalsSampler, FirstCPUSnapshotHasNoUsage) {
    VitalsSampler sampler;
    EXPECT_FALSE(sampler.vitals());
    sampler.add(snapshot(100, 100), vitalsTime);
    ASSERT_TRUE(sampler.vitals());
    EXPECT_FALSE(sampler.vitals()->cpu);
    EXPECT_EQ(sampler.vitals()->loadAverage, (std::vector<double>{1.5, 1.0, 0.5}));
    EXPECT_EQ(sampler.vitals()->thermal, ThermalLevel::fair);
    EXPECT_EQ(sampler.vitals()->takenAt, vitalsTime);

    // Since the first snapshot 75 busy and 25 idle ticks were added, so usage is 75 / 100 = 0.75.
    const MacVitals& second = sampler.add(snapshot(175, 125), vitalsTime.adding(1));
    ASSERT_TRUE(second.cpu);
    EXPECT_DOUBLE_EQ(second.cpu->total, 0.75);

    // A different core count gives no usage: the previous one stays.
    sampler.add(snapshot(300, 300, 2), vitalsTime.adding(2));
    // Comparing the first core anyway would give 125 / 300, about 0.42, so 0.75 shows that nothing
    // was computed from the mismatched pair.
    EXPECT_DOUBLE_EQ(sampler.vitals()->cpu->total, 0.75);
    // The reading still counts as taken, even though it brought no usage.
    EXPECT_EQ(sampler.vitals()->takenAt, vitalsTime.adding(2));
}

TEST(VitalsSampler, EveryReadingKeepsTheOtherFields) {
    VitalsSampler sampler;
    MemoryStats memory;
    memory.physicalBytes = 8ull << 30;
    memory.pageSize = 16384;
    memory.internalPages = (4ull << 30) / 16384;
    memory.swapUsedBytes = 1024;
    memory.pressure = MemoryPressure::warning;
    sampler.add(memory, vitalsTime);
    // The CPU reading must move only its own fields and the time; the memory values below come
    // from the reading before.
    sampler.add(snapshot(1, 1), vitalsTime.adding(1));
    const MacVitals& v = *sampler.vitals();
    ASSERT_TRUE(v.memory);
    EXPECT_EQ(v.memoryPressure, MemoryPressure::warning);
    EXPECT_EQ(v.swapUsedBytes(), 1024u);
    EXPECT_EQ(v.takenAt, vitalsTime.adding(1));

    sampler.add(std::vector<InterfaceCounters>{{.name = "en0", .bytesIn = 1000, .bytesOut = 0}}, vitalsTime.adding(1));
    EXPECT_FALSE(sampler.vitals()->network);
    sampler.add(std::vector<InterfaceCounters>{{.name = "en0", .bytesIn = 3000, .bytesOut = 500}}, vitalsTime.adding(3));
    ASSERT_TRUE(sampler.vitals()->network);
    // 2000 bytes more over two seconds.
    EXPECT_DOUBLE_EQ(sampler.vitals()->network->inBytesPerSecond(), 1000);
    // A reading not later than the one before keeps the previous rates.
    sampler.add(std::vector<InterfaceCounters>{{.name = "en0", .bytesIn = 9000, .bytesOut = 500}}, vitalsTime.adding(3));
    // No time has passed here, so a rate would divide 6000 bytes by zero.
    EXPECT_DOUBLE_EQ(sampler.vitals()->network->inBytesPerSecond(), 1000);
}

// Process i has running totals of step × i ms of CPU and step × i bytes read, plus step bytes
// written, and holds i MiB of memory. Pids and generation are the same in each call, so going from
// step 1 to 2 gives process i exactly i ms, i bytes read and one byte written.
std::vector<ProcessUsage> processes(int count, std::uint64_t step) {
    std::vector<ProcessUsage> out;
    for (int i = 1; i <= count; ++i) {
        ProcessUsage p;
        p.pid = i;
        p.name = "p" + std::to_string(i);
        p.generation = 7;
        p.cpuTimeNanoseconds = step * static_cast<std::uint64_t>(i) * 1'000'000;
        p.memoryFootprintBytes = static_cast<std::uint64_t>(i) << 20;
        p.diskBytesRead = step * static_cast<std::uint64_t>(i);
        p.diskBytesWritten = step;
        out.push_back(p);
    }
    return out;
}

TEST(VitalsSampler, ProcessRowsAppearWithTheSecondReading) {
    VitalsSampler sampler;
    sampler.add(ProcessUsageSnapshot{.usages = processes(120, 1)}, vitalsTime);
    // Memory is a level and ranks from one reading, cut to 50 of the 120 rows; CPU and disk wait
    // for a difference.
    EXPECT_EQ(sampler.vitals()->topMemory.size(), 50u);
    EXPECT_TRUE(sampler.vitals()->topCPU.empty());
    EXPECT_FALSE(sampler.vitals()->diskReadPerSecond);

    sampler.add(ProcessUsageSnapshot{.usages = processes(120, 2)}, vitalsTime.adding(1));
    const MacVitals& v = *sampler.vitals();
    EXPECT_EQ(v.topCPU.size(), 50u);
    EXPECT_EQ(v.topCPU.front().pid, 120);
    // Unlike the top lists, disk activity is not cut at 50.
    EXPECT_EQ(v.diskActivity.size(), 120u);
    EXPECT_EQ(v.diskActivity.front().pid, 120);
    // The bytes read sum over all processes: 1 + 2 + ... + 120 = 7260 in one second. Each process
    // wrote one byte, hence 120 below.
    EXPECT_DOUBLE_EQ(*v.diskReadPerSecond, 120.0 * 121 / 2);
    EXPECT_DOUBLE_EQ(*v.diskWritePerSecond, 120);
    EXPECT_EQ(v.historySample().diskRead, v.diskReadPerSecond);
}

TEST(VitalsSampler, MainDiskAndVolumeRates) {
    VitalsSampler sampler;
    sampler.add(std::vector<VolumeCapacity>{volume("Zeta", 100, 50), volume("Alpha", 100, 50)}, vitalsTime);
    // Neither volume is flagged here, and the choice doesn't simply follow the order of the list.
    EXPECT_EQ(sampler.vitals()->disk->name, "Alpha");
    sampler.add(std::vector<VolumeCapacity>{volume("Zeta", 100, 50), volume("Macintosh HD", 100, 50, true)}, vitalsTime);
    EXPECT_EQ(sampler.vitals()->disk->name, "Macintosh HD");
    EXPECT_EQ(sampler.vitals()->volumes.front().name, "Macintosh HD");
    // An empty list is a reading too: it clears the disk and volumes instead of keeping the last
    // ones.
    sampler.add(std::vector<VolumeCapacity>{}, vitalsTime);
    EXPECT_FALSE(sampler.vitals()->disk);
    EXPECT_TRUE(sampler.vitals()->volumes.empty());

    const VolumeIOCounters root{.path = "/", .device = "disk3s1", .bytesRead = 0, .bytesWritten = 0};
    sampler.add(std::vector<VolumeIOCounters>{root}, vitalsTime);
    EXPECT_TRUE(sampler.vitals()->volumeIO.empty());
    VolumeIOCounters later = root;
    later.bytesRead = 4096;
    sampler.add(std::vector<VolumeIOCounters>{later}, vitalsTime.adding(2));
    // 4096 bytes over two seconds, found under the volume's path.
    EXPECT_DOUBLE_EQ(sampler.vitals()->volumeIO.at("/").readBytesPerSecond, 2048);
}

TEST(VitalsSampler, CombinedRound) {
    VitalsSampler sampler;
    // The combined call takes memory and volumes as optionals; an absent one sets nothing.
    sampler.add(snapshot(1, 1), std::nullopt, std::nullopt, vitalsTime);
    EXPECT_FALSE(sampler.vitals()->memoryStats);
    sampler.add(snapshot(2, 2), MemoryStats{.physicalBytes = 0}, std::vector<VolumeCapacity>{volume("HD", 10, 5, true)}, vitalsTime.adding(1));
    EXPECT_TRUE(sampler.vitals()->memoryStats);
    EXPECT_FALSE(sampler.vitals()->memory);  // no physical memory: no gauge
    EXPECT_EQ(sampler.vitals()->disk->name, "HD");
}

TEST(MacVitals, Issue) {
    struct Case {
        const char* name;
        MacVitals vitals;
        std::optional<std::string> issue;
    };
    // Rows with several troubles fix the order: critical pressure comes before a full disk, and
    // both a full disk and heat come before a busy CPU. The limits differ at their edge: a disk
    // with exactly 10 % free raises nothing, while a CPU at exactly 0.9 does.
    const Case cases[] = {
        {"nothing", VitalsBuilder(), std::nullopt},
        {"critical pressure wins", VitalsBuilder().pressure(MemoryPressure::critical).disk(0.95).cpu(1), "Memory pressure is critical"},
        {"9.9 % free", VitalsBuilder().disk(0.901).cpu(1), "Macintosh HD is almost full"},
        {"10 % free", VitalsBuilder().disk(0.9), std::nullopt},
        {"hot", VitalsBuilder().thermal(ThermalLevel::serious).cpu(1), "Running hot"},
        {"fair is not hot", VitalsBuilder().thermal(ThermalLevel::fair), std::nullopt},
        {"cpu exactly 0.9", VitalsBuilder().cpu(0.9), "CPU is busy"},
        {"cpu 0.899", VitalsBuilder().cpu(0.899), std::nullopt},
        {"tight", VitalsBuilder().pressure(MemoryPressure::warning), "Memory is getting tight"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.vitals.issue(), c.issue) << c.name;

    MacVitals empty = MacVitals::empty(vitalsTime);
    // With zero capacity there is no share to divide out: it must count as 0 used, not as full or
    // NaN.
    empty.disk = volume("Empty", 0, 0, true);
    EXPECT_FALSE(empty.issue());
    EXPECT_EQ(empty.historySample().disk, 0);
}

TEST(MacVitals, GPUBusyAndHistorySample) {
    MacVitals v = MacVitals::empty(vitalsTime);
    EXPECT_FALSE(v.gpuBusy());
    // Utilization is a percentage, clamped to 0...100 before it becomes a fraction.
    const std::pair<double, double> cases[] = {{150, 1}, {-5, 0}, {42, 0.42}};
    for (const auto& [utilization, busy] : cases) {
        GPUInfo info;
        info.deviceUtilization = utilization;
        v.gpu = GPUSnapshot{.gpus = {info}};
        EXPECT_DOUBLE_EQ(*v.gpuBusy(), busy) << utilization;
    }
    // A snapshot without GPUs reads as unknown, the same as no snapshot, not as 0.
    v.gpu = GPUSnapshot{};
    EXPECT_FALSE(v.gpuBusy());

    MacVitals full = VitalsBuilder().cpu(0.5).memory(0.25).disk(0.5);
    full.takenAt = vitalsTime;
    const HistorySample sample = full.historySample();
    EXPECT_EQ(sample.time, vitalsTime);
    EXPECT_EQ(sample.cpu, 0.5);
    EXPECT_EQ(sample.memory, 0.25);
    EXPECT_DOUBLE_EQ(*sample.disk, 0.5);
    // Fields that were never read stay absent, so a missing reading can't pass for a measured
    // zero.
    EXPECT_FALSE(sample.networkIn);
    EXPECT_FALSE(sample.swapBytes);
}

TEST(MacVitals, UsageLevels) {
    // Each level starts exactly at its bound. NaN compares false with any bound, and must come out
    // as normal.
    const std::pair<double, UsageLevel> cases[] = {
        {0.69, UsageLevel::normal}, {0.7, UsageLevel::elevated}, {0.9, UsageLevel::critical}, {NAN, UsageLevel::normal}};
    for (const auto& [fraction, level] : cases) EXPECT_EQ(usageLevel(fraction), level) << fraction;
}

}  // namespace
}  // namespace vintrel
