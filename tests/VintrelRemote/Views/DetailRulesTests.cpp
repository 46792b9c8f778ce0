/*
 * Checks the rules that turn a Mac's readings into the texts, fractions and states of its detail
 * view. They are plain functions of their arguments, so the tests build vitals by hand and compare
 * results without a window or a connection. Much of the ground covered is absence: an empty
 * optional means not known, and the rules must keep that apart from a true zero. Trails and lists
 * are checked for their length and for which end they keep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GPUVeskKit/Models/Watts.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelRemote/Views/MacDetailView/DetailRules.h"
#include "VintrelRemote/Views/Theme/FleetRows.h"
#include "VintrelRemote/Views/Theme/Indicators.h"
#include "VintrelRemote/Views/Theme/OfflineNotice.h"

namespace vintrel {
namespace {

using namespace DetailRules;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Latency comes in seconds and is rounded to whole milliseconds, halves up: 0.0125 gives 13. A
// missing route reads as the local network, and a missing or NaN latency drops the figure together
// with its separator.
TEST(DetailHeader, RoutePillNamesTheRouteAndRoundsTheLatency) {
    struct Case {
        std::optional<ConnectionRoute> route;
        std::optional<double> latency;
        std::string text;
        std::string role;
    };
    const Case cases[] = {
        {ConnectionRoute::localNetwork, 0.0125, "LAN \u00B7 13 ms", "teal"},
        {ConnectionRoute::localNetwork, 0.0124, "LAN \u00B7 12 ms", "teal"},
        {ConnectionRoute::localNetwork, 0.0004, "LAN \u00B7 0 ms", "teal"},
        {ConnectionRoute::relay, std::nullopt, "RELAY", "violet"},
        {ConnectionRoute::relay, 0.14, "RELAY \u00B7 140 ms", "violet"},
        {std::nullopt, std::nullopt, "LAN", "teal"},
        {std::nullopt, notANumber, "LAN", "teal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto pill = routePill(c.route, c.latency);
        EXPECT_EQ(pill.text, c.text);
        EXPECT_EQ(pill.role, c.role);
    }
    EXPECT_EQ(routePill(std::nullopt, std::nullopt).help, "On the local network");
    EXPECT_EQ(routePill(ConnectionRoute::relay, std::nullopt).help, "Through Vintrel's relay, end-to-end encrypted");
}

TEST(DetailHeader, ButtonHelpNamesTheMacAndNoParticularTerminal) {
    EXPECT_EQ(sshHelp("Studio"), "Open SSH to Studio in your terminal");
    EXPECT_EQ(tunnelsHelp("Studio"), "Reach a port on Studio as localhost here");
}

// The interval is rounded to whole seconds and held between 1 and 300, so 1.4 becomes 1, -4
// becomes 1 and 1000 becomes five minutes. NaN compares false with everything and would slip
// through a plain clamp, so it needs its own path to the default of one second.
TEST(DetailHeader, LiveIndicatorIntervalIsRoundedAndHeldToItsRange) {
    const std::pair<std::optional<double>, std::string> cases[] = {
        {0.0, "every second"},  {-4.0, "every second"}, {1.4, "every second"}, {1.5, "every 2 s"},
        {90.0, "every 90 s"},   {120.0, "every 2 min"}, {1000.0, "every 5 min"}, {notANumber, "every second"},
        {std::nullopt, "every second"},
    };
    for (const auto& [stored, label] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(liveLabel(stored), "Live \u00B7 " + label);
    }
}

TEST(DetailHeader, LiveIndicatorOnlyOnLiveTabsOfAnOnlineMac) {
    for (DetailTab tab : allDetailTabs) {
        const bool live = tab == DetailTab::dashboard || tab == DetailTab::vesks;
        EXPECT_EQ(showsLiveIndicator(tab, SessionStatus::online()), live);
        EXPECT_FALSE(showsLiveIndicator(tab, SessionStatus::connecting()));
        EXPECT_FALSE(showsLiveIndicator(tab, SessionStatus::offline("Asleep")));
    }
}

TEST(DetailHeader, UptimeOnlyWhileOnlineAndNeverNegative) {
    Capabilities capabilities;
    capabilities.device.bootTime = Date{1000};
    EXPECT_EQ(uptime(capabilities, SessionStatus::online(), Date{4600}), 3600);
    // 900 - 1000 would be -100 s; the Mac's clock and this one need not agree, so the result is
    // held at 0.
    EXPECT_EQ(uptime(capabilities, SessionStatus::online(), Date{900}), 0) << "a boot time ahead of the clock";
    EXPECT_EQ(uptime(capabilities, SessionStatus::connecting(), Date{4600}), std::nullopt);
    EXPECT_EQ(uptime(std::nullopt, SessionStatus::online(), Date{4600}), std::nullopt);
    capabilities.device.bootTime.reset();
    EXPECT_EQ(uptime(capabilities, SessionStatus::online(), Date{4600}), std::nullopt);
}

// GPU utilisation arrives as a percentage, while the other readings are fractions already. It is
// divided by 100 and held to 0 to 1, so 150 fills the bar and -5 empties it.
TEST(DetailHeader, ChipsClampTheGPUAndHideEverythingWhileNotOnline) {
    MacVitals vitals;
    vitals.cpu = CPUUsage{.total = 0.42};
    GPUInfo gpu;
    gpu.deviceUtilization = 150;
    vitals.gpu = GPUSnapshot{.gpus = {gpu}};
    vitals.memory = GaugeReading(0.5, "", false);
    vitals.disk = VolumeCapacity{.name = "Macintosh HD", .path = "/", .totalBytes = 0};

    const auto shown = chips(vitals, true, true);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], (Chip{"CPU", 0.42}));
    EXPECT_EQ(shown[1], (Chip{"GPU", 1.0}));
    EXPECT_EQ(shown[2], (Chip{"RAM", 0.5}));
    EXPECT_EQ(shown[3], (Chip{"SSD", 0.0})) << "a disk of no size is 0 %, not a dash";

    vitals.gpu->gpus[0].deviceUtilization = -5;
    EXPECT_EQ(chips(vitals, true, true)[1].fraction, 0.0);

    // The first flag removes the GPU chip altogether and moves RAM up to index 1. The second, like
    // missing vitals, empties the fractions instead.
    const auto withoutGPU = chips(vitals, false, true);
    ASSERT_EQ(withoutGPU.size(), 3u);
    EXPECT_EQ(withoutGPU[1].label, "RAM");

    for (const Chip& chip : chips(vitals, true, false)) EXPECT_EQ(chip.fraction, std::nullopt) << chip.label;
    for (const Chip& chip : chips(std::nullopt, true, true)) EXPECT_EQ(chip.fraction, std::nullopt) << chip.label;
}

TEST(OfflineNotice, ReasonLeadsTheStandingSentence) {
    const std::string standing =
        "Vintrel Remote keeps trying. Check that the Mac is awake, on this network, and that Remote management is on.";
    EXPECT_EQ(offlineMessage(SessionStatus::offline("The Mac is asleep.")), "The Mac is asleep. " + standing);
    EXPECT_EQ(offlineMessage(SessionStatus::offline()), standing);
    EXPECT_EQ(offlineMessage(SessionStatus::connecting()), standing);

    EXPECT_EQ(offlineNotice(false, "Studio", SessionStatus::offline()),
              (OfflineNoticeLook{"wifi.slash", "Studio is offline", standing, "Try now"}));
    // A disconnect chosen by the user outranks the session's status, so the offline reason is
    // dropped.
    EXPECT_EQ(offlineNotice(true, "Studio", SessionStatus::offline("ignored")),
              (OfflineNoticeLook{"pause.circle", "Disconnected", "You disconnected this Mac. Connect to start reading it again.",
                      "Connect"}));
}

TEST(CPUCard, ColumnsLoadAndThermalLines) {
    EXPECT_EQ(perCoreColumns(0), 1);
    EXPECT_EQ(perCoreColumns(12), 1);
    EXPECT_EQ(perCoreColumns(13), 2);
    EXPECT_EQ(perCoreColumns(24), 2);

    // Exactly three averages are needed. Fewer or more give no line at all, not a partial one.
    EXPECT_EQ(loadLine({0.5, 1.25, 2}), "Load 0.50  1.25  2.00");
    for (const std::vector<double>& partial : {std::vector<double>{}, {1}, {1, 2}, {1, 2, 3, 4}})
        EXPECT_EQ(loadLine(partial), std::nullopt) << partial.size();

    EXPECT_EQ(thermalText(ThermalLevel::nominal), std::nullopt);
    EXPECT_EQ(thermalText(ThermalLevel::fair), std::nullopt);
    EXPECT_EQ(thermalText(ThermalLevel::serious), "High: macOS may slow the CPU to cool down");
    EXPECT_EQ(thermalText(ThermalLevel::critical), "Critical: macOS is slowing the CPU to cool down");
    EXPECT_EQ(thermalText(std::nullopt), std::nullopt);
}

// Support is asked about before the snapshot is looked at. An empty GPU list is a finished reading
// that found none, unlike a missing snapshot, which is still being measured.
TEST(GPUCard, StatesAreTestedInOrder) {
    GPUSnapshot none;
    GPUSnapshot one{.gpus = {GPUInfo{.name = "M2"}}};
    EXPECT_EQ(gpuCardState(false, one), GPUCardState::needsUpdate) << "an old agent, even with a snapshot";
    EXPECT_EQ(gpuCardState(true, std::nullopt), GPUCardState::measuring);
    EXPECT_EQ(gpuCardState(true, none), GPUCardState::noGPU);
    EXPECT_EQ(gpuCardState(true, one), GPUCardState::figures);
}

TEST(GPUCard, DetailMemoryAndPowerTexts) {
    // One GPUInfo is filled in step by step, so each check depends on the fields set above it.
    GPUInfo gpu;
    EXPECT_EQ(gpuDetail(gpu), std::nullopt);
    EXPECT_EQ(gpuDetail(std::nullopt), std::nullopt);
    gpu.coreCount = 10;
    gpu.unifiedMemory = true;
    EXPECT_EQ(gpuDetail(gpu), "10 cores \u00B7 Unified memory");

    EXPECT_EQ(gpuMemoryText(gpu), std::nullopt);
    // Used VRAM without a total cannot be shown as a share, so the text falls back to memory in
    // use. Once the total arrives, VRAM takes precedence even though both readings are present.
    gpu.vramUsedBytes = 1024;
    gpu.memoryInUseBytes = 2048;
    EXPECT_EQ(gpuMemoryText(gpu), "Memory in use " + ByteCountText::memory(2048)) << "VRAM needs both figures";
    gpu.vramTotalBytes = 4096;
    EXPECT_EQ(gpuMemoryText(gpu), "VRAM " + ByteCountText::memory(1024) + " of " + ByteCountText::memory(4096));

    GPUSnapshot snapshot;
    EXPECT_TRUE(powerTexts(snapshot).empty());
    snapshot.power = PowerReading{};
    EXPECT_TRUE(powerTexts(snapshot).empty()) << "a power row with no figures stays empty";
    // A reading alone is not enough: the Neural Engine's figure appears only once the snapshot
    // also says there is one.
    snapshot.power->neuralEngineWatts = 0.0456;
    EXPECT_TRUE(powerTexts(snapshot).empty()) << "no Neural Engine, no figure for it";
    snapshot.hasNeuralEngine = true;
    snapshot.power->gpuWatts = 1.234;
    EXPECT_EQ(powerTexts(snapshot), (std::vector<std::string>{"GPU 1.23 W", "Neural Engine 46 mW"}));
}

TEST(GPUCard, TrailKeepsTheNewest120GPUFigures) {
    std::deque<HistorySample> live;
    for (int i = 0; i < 300; ++i) live.push_back(HistorySample{.time = Date{double(i)}, .gpu = i / 300.0});
    // The window is cut before empty figures are skipped. Samples 180 to 299 are taken and 299
    // drops out, leaving 119 that start at 180. Skipping first would give 120 starting at 179.
    live[299].gpu.reset();
    const auto trail = gpuTrail(live);
    ASSERT_EQ(trail.size(), 119u) << "the newest sample has no figure and is skipped";
    EXPECT_DOUBLE_EQ(trail.front(), 180 / 300.0);
    EXPECT_EQ(gpuTrail({}).size(), 0u);
}

// The unit is chosen from the unrounded value, with 0.1 W already in watts. So 0.0999 stays in
// milliwatts and reads 100 mW, not 0.10 W.
TEST(Watts, MilliwattsBelowATenth) {
    const std::pair<double, std::string> cases[] = {
        {0.0456, "46 mW"}, {0.0999, "100 mW"}, {0.1, "0.10 W"}, {0, "0 mW"}, {2.5, "2.50 W"}, {1.234, "1.23 W"}};
    for (const auto& [watts, text] : cases) EXPECT_EQ(Watts::label(watts), text);
}

// A Mac whose startup volume shares its drive with a second volume, and an
// external disk of its own.
MacVitals threeVolumes() {
    MacVitals vitals;
    vitals.volumes = {VolumeCapacity{.name = "Macintosh HD", .path = "/", .totalBytes = 1000, .isRoot = true},
                      VolumeCapacity{.name = "Data", .path = "/System/Volumes/Data", .totalBytes = 1000},
                      VolumeCapacity{.name = "Backup", .path = "/Volumes/Backup", .totalBytes = 1000,
                                     .isInternal = false}};
    vitals.disk = vitals.volumes[0];
    // Both entries carry the same drive and rates because activity belongs to the drive, not the
    // volume. Backup has no entry, which serves the case of a drive that reports nothing.
    vitals.volumeIO = {{"/", {"/", "disk3", 100, 200}},
                       {"/System/Volumes/Data", {"/System/Volumes/Data", "disk3", 100, 200}}};
    // These totals for the whole Mac differ from the per-drive 100 and 200, so a test can tell
    // which source was used.
    vitals.diskReadPerSecond = 7;
    vitals.diskWritePerSecond = 8;
    return vitals;
}

// Falling back does not need the pick to be cleared: the choice is passed in on each call, so a
// volume that returns is shown again. Without vitals the result is null, to be checked before use.
TEST(DiskCard, PickedVolumeFallsBackToTheStartupVolumeWhileMissing) {
    auto vitals = std::optional(threeVolumes());
    EXPECT_EQ(shownVolume(vitals, std::nullopt)->path, "/");
    EXPECT_EQ(shownVolume(vitals, "/Volumes/Backup")->path, "/Volumes/Backup");
    EXPECT_EQ(shownVolume(vitals, "/Volumes/Gone")->path, "/");
    EXPECT_EQ(shownVolume(std::nullopt, "/"), nullptr);
}

TEST(DiskCard, ActivityFiguresAndCaption) {
    const auto vitals = std::optional(threeVolumes());
    // The cases below point into this vector, so it must neither change nor go away while they are
    // in use.
    const auto& volumes = vitals->volumes;
    struct Case {
        const char* name;
        bool diskIO;
        const VolumeCapacity* volume;
        DiskActivityFigures figures;
        std::string caption;
    };
    const Case cases[] = {
        {"shared drive", true, &volumes[0],
         {100, 200, "Whole drive (disk3), shared with Data"},
         "Startup disk \u00B7 Whole drive (disk3), shared with Data"},
        {"no entry while others have one", true, &volumes[2],
         {std::nullopt, std::nullopt, "This drive does not report its activity"},
         "External \u00B7 This drive does not report its activity"},
        {"old agent, several volumes", false, &volumes[1],
         {7, 8, "Read and write are for all disks; update Vintrel on this Mac for each drive's own"},
         "Read and write are for all disks; update Vintrel on this Mac for each drive's own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The figures feed the caption, which puts Startup disk or External before their note.
        // Data is neither, so its caption is the note alone.
        const auto figures = diskActivity(c.diskIO, vitals, c.volume);
        EXPECT_EQ(figures, c.figures);
        EXPECT_EQ(diskCaption(c.volume, figures), c.caption);
    }

    MacVitals single = threeVolumes();
    single.volumes.resize(1);
    single.volumeIO.clear();
    // With a single volume the totals can only be its own, so they need no explaining note.
    EXPECT_EQ(diskActivity(false, single, &single.volumes[0]), (DiskActivityFigures{7, 8, std::nullopt}));
    // An empty map means no reading yet and leaves everything blank. That differs from a volume
    // missing among others that have entries, which is reported as a drive without activity
    // figures.
    EXPECT_EQ(diskActivity(true, single, &single.volumes[0]), DiskActivityFigures{})
        << "no per-volume reading has arrived yet";
    EXPECT_EQ(diskActivity(true, std::nullopt, nullptr), DiskActivityFigures{});
    EXPECT_EQ(rateText(std::nullopt), "\u2014");
    EXPECT_EQ(rateText(-5), rateText(0)) << "a negative rate reads as none moving";
}

// The window holds samples 20 to 199, so the 5000 at sample 10 no longer sets the scale and the
// peak is the download's 199. Both directions share it so that their heights can be compared. The
// floor of 1 keeps an idle or empty graph from being scaled by zero.
TEST(NetworkCard, TrailSharesOnePeakOfAtLeastOne) {
    std::deque<HistorySample> live;
    for (int i = 0; i < 200; ++i)
        live.push_back(HistorySample{.time = Date{double(i)}, .networkIn = double(i), .networkOut = i == 10 ? 5000.0 : 0});
    live[199].networkOut.reset();
    const auto trail = networkTrail(live);
    EXPECT_EQ(trail.download.size(), 180u);
    EXPECT_EQ(trail.upload.size(), 179u);
    EXPECT_EQ(trail.download.front(), 20) << "only the last 180 samples";
    EXPECT_EQ(trail.peak, 199) << "the upload spike fell out of the window";

    std::deque<HistorySample> idle(5, HistorySample{.networkIn = 0.0, .networkOut = 0.0});
    EXPECT_EQ(networkTrail(idle).peak, 1);
    EXPECT_EQ(networkTrail({}).peak, 1);
}

// Movement in one direction is enough, as en5 shows with 0 and 3. The flag set on utun3 rules it
// out however busy it is, and the order of the input is kept.
TEST(NetworkCard, ActiveInterfacesAreRealAndMoving) {
    NetworkThroughput network{.interfaces = {{"en0", 10, 0, false}, {"utun3", 50, 50, true}, {"en1", 0, 0, false},
                                             {"en5", 0, 3, false}}};
    const auto active = activeInterfaces(network);
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].name, "en0");
    EXPECT_EQ(active[1].name, "en5");
}

TEST(TopProcesses, BarsAreSharesOfTheMachineAndOfInstalledMemory) {
    std::vector<ProcessCPURow> cpu;
    for (int i = 0; i < 7; ++i) cpu.push_back({i, "p" + std::to_string(i), i == 0 ? 900.0 : 200.0});
    // CPU figures are percentages of one core, so eight cores make 800: 200 gives 0.25, and 900
    // would give 1.125 but is held at 1. Only the first five rows are kept, in the order given.
    CPUTopology eight{.logicalCores = 8};
    const auto bars = cpuBars(cpu, eight);
    ASSERT_EQ(bars.size(), 5u);
    EXPECT_EQ(bars[0].fraction, 1) << "nine cores' worth fills the bar and no more";
    EXPECT_EQ(bars[1].fraction, 0.25);
    EXPECT_EQ(bars[1].value, "200 %");
    EXPECT_EQ(bars[4].name, "p4");
    EXPECT_EQ(cpuBars(cpu, std::nullopt)[1].fraction, 1) << "an unknown topology measures against one core";

    const std::vector<ProcessMemoryRow> memory{{1, "a", 4096}, {2, "b", 1024}};
    // 4096 of 2048 bytes gives 2, so whoever draws a memory bar has to expect more than 1. With no
    // installed size known the share is 0, which avoids dividing by zero.
    EXPECT_EQ(memoryBars(memory, MemoryStats{.physicalBytes = 2048})[0].fraction, 2) << "not capped";
    EXPECT_EQ(memoryBars(memory, std::nullopt)[0].fraction, 0);
}

// Each part gets its share of the width less a gap of 2: 50 of 100 across 202 is 101, less 2 is
// 99. Parts need not add up to the total, as with 25 and 25. A share smaller than the gap is held
// at 0, and so is one of a zero total.
TEST(SegmentBar, PartsTakeTheirShareLessTheGap) {
    EXPECT_EQ(segmentWidths({50, 50}, 100, 202), (std::vector<double>{99, 99})) << "the last part ends flush";
    EXPECT_EQ(segmentWidths({25, 25}, 100, 202), (std::vector<double>{48.5, 48.5}));
    EXPECT_EQ(segmentWidths({1, 99}, 100, 100), (std::vector<double>{0, 97})) << "too small for its gap";
    EXPECT_EQ(segmentWidths({10}, 0, 100), (std::vector<double>{0}));
    EXPECT_TRUE(segmentWidths({}, 100, 100).empty());
}

TEST(ManagementTab, ForgetMessageFollowsTheWorkspaceAndActionsAreNewestFirst) {
    const std::string again = " To add it again, choose Add to my account in Vintrel on that Mac.";
    EXPECT_EQ(forgetMessage(true), "It is removed from your account and your other consoles." + again);
    EXPECT_EQ(forgetMessage(false), "It is removed from this console." + again) << "the account is left alone";

    std::vector<int> log;
    for (int i = 0; i < 45; ++i) log.push_back(i);
    // The log grows at the end, so the last 30 of 45 are taken and turned round: 44 down to 15. A
    // log shorter than the limit comes back whole, and an empty one stays empty.
    const auto shown = newestFirst(log, 30);
    ASSERT_EQ(shown.size(), 30u);
    EXPECT_EQ(shown.front(), 44);
    EXPECT_EQ(shown.back(), 15);
    EXPECT_TRUE(newestFirst(std::vector<int>{}, 30).empty());
}

}  // namespace
}  // namespace vintrel
