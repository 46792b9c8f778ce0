/*
 * Checks the rules behind a Mac's panels: which rows they show, in what order and how many, and
 * the exact wording and tone of figures, dialogs and help. The helpers process, port and pids
 * build short inputs and reduce results to comparable lists. Row functions take raw vitals or
 * entries plus the filter text and return finished rows, so filtering, sorting, cutting and
 * formatting are tested together without a window. One test changes the process-wide number locale
 * and puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "VintrelRemote/Views/PanelsView/PanelRules.h"
#include "VintrelRemote/Views/Theme/Indicators.h"

namespace vintrel::panels {
namespace {

// The defaults put a process under launchd with no load, so a test states only the fields it is
// about. The executable is a full path, and the names shown are taken from its last component.
ProcessEntry process(std::int64_t pid, std::string executable, std::string user = "dana", double cpu = 0,
                     std::int64_t residentKB = 0, std::int64_t ppid = 1) {
    ProcessEntry entry;
    entry.pid = pid;
    entry.ppid = ppid;
    entry.executable = std::move(executable);
    entry.user = std::move(user);
    entry.cpuPercent = cpu;
    entry.residentKB = residentKB;
    return entry;
}

PortInfo port(std::int64_t number, std::int64_t pid, std::string name = "node",
              PortProtocol protocol = PortProtocol::tcp) {
    return PortInfo(number, protocol, "127.0.0.1", std::move(name), pid, std::nullopt, std::nullopt, std::nullopt);
}

std::vector<std::int64_t> pids(const std::vector<ProcessEntry>& rows) {
    std::vector<std::int64_t> result;
    for (const auto& row : rows) result.push_back(row.pid);
    return result;
}

TEST(PanelChrome, TonesPairIconAndColour) {
    EXPECT_EQ(toneLook(Tone::good), (ToneLook{"checkmark.circle.fill", PaletteRole::good}));
    EXPECT_EQ(toneLook(Tone::warning), (ToneLook{"exclamationmark.triangle.fill", PaletteRole::warning}));
    EXPECT_EQ(toneLook(Tone::critical), (ToneLook{"xmark.octagon.fill", PaletteRole::critical}));
    // Neutral has no palette colour of its own and uses the accent.
    EXPECT_EQ(toneLook(Tone::neutral), (ToneLook{"info.circle.fill", PaletteRole::accent}));
}

TEST(PanelChrome, LoadStatusAndUpdatedLine) {
    using Load = PanelLoad<int>;
    const Date at(1000);
    EXPECT_EQ(loadLook(Load::idle()), LoadLook::asking);
    EXPECT_EQ(loadLook(Load::loading(std::nullopt)), LoadLook::asking);
    // Reloading with an earlier value at hand shows no status, so the old figures stay up
    // undisturbed. Without one the panel says that it is asking.
    EXPECT_EQ(loadLook(Load::loading(3)), LoadLook::nothing);
    EXPECT_EQ(loadLook(Load::loaded(3, at)), LoadLook::nothing);
    // A failure is reported even when an old value can still be shown, since the user would
    // otherwise take that value for a current one.
    EXPECT_EQ(loadLook(Load::failed("This Mac is offline.", 3)), LoadLook::failed);
    EXPECT_EQ(loadLook(Load::failed("This Mac is offline.", std::nullopt)), LoadLook::failed);

    // Only a fresh value dates the panel: reloading or failing hides the line.
    EXPECT_EQ(updatedText(Load::loaded(3, at).at(), Date(1005)), "Updated Just now");
    EXPECT_EQ(updatedText(Load::loading(3).at(), Date(1005)), std::nullopt);
    EXPECT_EQ(updatedText(Load::failed("x", 3).at(), Date(1005)), std::nullopt);
}

TEST(QuitConfirmation, NormalAndForcedTexts) {
    // The name comes from the end of the path, "Café", and not from the bundle "Sketch Pad.app".
    // The accent checks that a name outside ASCII passes through whole.
    const auto entry = process(812, "/Applications/Sketch Pad.app/Contents/MacOS/Café");
    const auto normal = quitDialog(entry, false, "Studio");
    EXPECT_EQ(normal.title, "Quit Café on Studio?");
    EXPECT_EQ(normal.message, "Studio will check that this is still the same Café (PID 812), then ask it to quit (SIGTERM).");
    EXPECT_EQ(normal.confirm, "Quit Café");
    EXPECT_FALSE(normal.destructive);

    const auto forced = quitDialog(entry, true, "Studio");
    EXPECT_EQ(forced.title, "Force quit Café on Studio?");
    // Only the forced text warns of lost work, and only that dialog is marked destructive.
    EXPECT_EQ(forced.message,
              "Studio will check that this is still the same Café (PID 812), then force it to quit (SIGKILL). Unsaved "
              "work in it is lost.");
    EXPECT_EQ(forced.confirm, "Force Quit Café");
    EXPECT_TRUE(forced.destructive);

    EXPECT_EQ(quitButtonHelp(true, "Studio"), "Quit this process on Studio");
    // When actions are not allowed the help gives that reason and no longer names the Mac.
    EXPECT_EQ(quitButtonHelp(false, "Studio"), actionsForbidden);
}

TEST(CPUPanel, ToneFollowsHeatAndLoadNotTheText) {
    struct Case {
        double total;
        std::optional<ThermalLevel> thermal;
        Tone tone;
    };
    // Either cause is enough for a warning: a load of 0.9, or serious or critical heat even at a
    // load of 0.1. Fair heat is not, and a missing thermal level leaves the decision to the load.
    // Critical heat still gives the warning tone, not the critical one.
    const Case cases[] = {
        {0.75, ThermalLevel::nominal, Tone::good},   {0.9, ThermalLevel::nominal, Tone::warning},
        {0.95, std::nullopt, Tone::warning},         {0.1, ThermalLevel::critical, Tone::warning},
        {0.1, ThermalLevel::serious, Tone::warning}, {0.1, ThermalLevel::fair, Tone::good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        CPUUsage usage;
        usage.total = c.total;
        EXPECT_EQ(cpuTone(usage, c.thermal), c.tone);
    }
}

TEST(CPUPanel, CoreBarsAndTheirHelp) {
    // The height is the fraction times 90, kept between 3 and 90. So 0.02 would be 1.8 and is
    // raised to 3, which keeps an idle core visible, and 1.3 would be 117 and is cut to 90.
    const std::pair<double, double> heights[] = {{0, 3}, {0.02, 3}, {0.5, 45}, {0.7, 63}, {0.9, 81}, {1.3, 90}, {-0.4, 3}};
    for (const auto& [fraction, height] : heights) {
        SCOPED_TRACE(fraction);
        EXPECT_DOUBLE_EQ(coreBarHeight(fraction), height);
    }
    EXPECT_EQ(coreHelp(0, 0), "Core 0: 0%");
    // The help text is not capped like the bar: 1.3 reads 130%, and only values below zero are
    // pulled up to 0%.
    EXPECT_EQ(coreHelp(5, 1.3), "Core 5: 130%");
    EXPECT_EQ(coreHelp(2, -0.1), "Core 2: 0%");
    EXPECT_EQ(coresNote(std::nullopt, 8), "8 cores");
    EXPECT_EQ(coresNote(std::nullopt, 1), "1 cores");
}

TEST(ProcessTable, FiguresAndTheFirstTwentyFive) {
    MacVitals vitals;
    // The first row is above 100 to show the change of format: 143.2 loses its decimal, 5.3 keeps
    // it. Thirty rows go in so that the cut to 25 can be seen.
    for (int i = 0; i < 30; ++i) vitals.topCPU.push_back({i + 1, "p" + std::to_string(i), i == 0 ? 143.2 : 5.3});
    vitals.topMemory.push_back({12345, "Safari", 512ull << 20});
    const auto cpu = cpuRows(vitals);
    ASSERT_EQ(cpu.size(), 25u);
    EXPECT_EQ(cpu[0], (TableRow{1, "p0", "143 %"}));
    EXPECT_EQ(cpu[24].figure, "5.3 %");
    EXPECT_EQ(memoryRows(vitals), (std::vector<TableRow>{{12345, "Safari", "512 MB"}}));
    // No vitals yet gives an empty table, not an error.
    EXPECT_TRUE(cpuRows(std::nullopt).empty());
}

TEST(MemoryPanel, SegmentsLegendAndWidths) {
    // The first figure is the total and the other five add up to it: 6 + 2 + 1 + 3 + 4 = 16 GB.
    // The last of them, the free 4 GB, gets no segment, so the bar has four and leaves the track
    // showing for the rest.
    const MemoryBreakdown breakdown(16ull << 30, 6ull << 30, 2ull << 30, 1ull << 30, 3ull << 30, 4ull << 30);
    const auto segments = memorySegments(breakdown);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[1], (Segment{double(2ull << 30), PaletteRole::violet}));
    EXPECT_EQ(segments[3].role, PaletteRole::teal);

    const auto legend = memoryLegend(breakdown, std::nullopt);
    ASSERT_EQ(legend.size(), 6u);
    EXPECT_EQ(legend[0], (LegendEntry{PaletteRole::accent, "App", "6.0 GB"}));
    EXPECT_EQ(legend[4], (LegendEntry{PaletteRole::track, "Free", "4.0 GB"}));
    // Unknown swap is a dash and known but unused swap is "0 B"; the two must not be mixed up.
    EXPECT_EQ(legend[5], (LegendEntry{std::nullopt, "Swap used", "\u2014"}));
    EXPECT_EQ(memoryLegend(breakdown, 0)[5].value, "0 B");

    // The share is 6 / 16 * 320 = 120, less 2 points, which gives 118. For 0.01 the share is only
    // 0.2, so taking off 2 would go negative and the width stops at 0. A total of 0 must not be
    // divided by.
    EXPECT_EQ(segmentWidths({6}, 16, 320), std::vector<double>{118});
    EXPECT_EQ(segmentWidths({6}, 0, 320), std::vector<double>{0}) << "no memory: only the track";
    EXPECT_EQ(segmentWidths({0.01}, 16, 320), std::vector<double>{0}) << "never below nothing";
    EXPECT_EQ(memoryTone(MemoryAssessment::Tone::unknown), Tone::neutral);
    EXPECT_EQ(memoryTone(MemoryAssessment::Tone::critical), Tone::critical);
}

TEST(DiskPanel, VolumeRows) {
    // Used space is the total less what is available for important use: 500 - 180 = 320 GB, or
    // 0.64. The strictly free 100 GB count only when that figure is missing.
    VolumeCapacity root{.name = "Macintosh HD", .path = "/", .totalBytes = 500'000'000'000,
                        .strictlyFreeBytes = 100'000'000'000, .availableForImportantUsageBytes = 180'000'000'000,
                        .isRoot = true, .isInternal = true, .isRemovable = false};
    VolumeCapacity plain = root;
    plain.path = "/Volumes/Plain";
    plain.isRoot = false;
    // Without this figure the row falls back to the strictly free bytes: 500 - 100 = 400 GB used,
    // or 0.8. The stick, copied from this volume, lacks it too.
    plain.availableForImportantUsageBytes.reset();
    plain.isInternal.reset();
    VolumeCapacity stick = plain;
    stick.path = "/Volumes/Stick";
    stick.isInternal = false;
    stick.isRemovable = true;
    MacVitals vitals;
    vitals.volumes = {root, plain, stick};
    // Rates are matched to volumes by mount path, and only the startup disk gets one. 1536 bytes
    // show as 1.5 KB/s, so rates count in steps of 1024, while the sizes above count
    // 500'000'000'000 bytes as 500 GB.
    vitals.volumeIO["/"] = VolumeIORate{"/", "disk3s1", 1536, 0};

    const auto rows = volumeRows(vitals, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].icon, "internaldrive.fill");
    EXPECT_EQ(rows[0].pill, "Startup disk");
    EXPECT_DOUBLE_EQ(rows[0].usedFraction, 0.64);
    EXPECT_EQ(rows[0].sizes, "320 GB used of 500 GB");
    EXPECT_EQ(rows[0].available, "180 GB available");
    EXPECT_EQ(rows[0].read, "\u2193 1.5 KB/s");
    EXPECT_EQ(rows[0].write, "\u2191 0 B/s");
    EXPECT_EQ(rows[0].device, "disk3s1");

    // A volume not known to be internal is drawn as external.
    EXPECT_EQ(rows[1].icon, "externaldrive");
    EXPECT_EQ(rows[1].pill, std::nullopt);
    EXPECT_DOUBLE_EQ(rows[1].usedFraction, 0.8);
    EXPECT_EQ(rows[1].sizes, "400 GB used of 500 GB");
    EXPECT_EQ(rows[1].read, "\u2193 \u2014") << "no rate known for the volume";
    EXPECT_EQ(rows[1].device, std::nullopt);
    EXPECT_EQ(rows[2].pill, "Removable");

    // No text at all differs from the dash above: here the row has no rate to show, there it has
    // one that is unknown.
    EXPECT_EQ(volumeRows(vitals, false)[0].read, std::nullopt) << "an agent that does not measure volumes";
    EXPECT_TRUE(volumeRows(std::nullopt, true).empty());
}

TEST(DiskPanel, ActivityRowsAndRates) {
    MacVitals vitals;
    // These three have zero rates and only the last two figures set, so they must drop out. The
    // writer stays with one rate above zero, even though its other one is 0.
    for (int pid = 1; pid <= 3; ++pid) vitals.diskActivity.push_back({pid, "idle", 0, 0, 4096, 4096});
    vitals.diskActivity.push_back({9, "writer", 0, 2048, 0, 0});
    const auto rows = activeDiskProcesses(vitals);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pid, 9);
    EXPECT_EQ(readRate(rows[0].readBytesPerSecond), "\u2193 0 B/s");
    EXPECT_EQ(writeRate(rows[0].writeBytesPerSecond), "\u2191 2.0 KB/s");
    EXPECT_EQ(readRate(std::nullopt), "\u2193 \u2014");
    // A negative rate shows as 0, while a missing one stays a dash.
    EXPECT_EQ(readRate(-5), "\u2193 0 B/s");

    vitals.diskActivity.clear();
    // All 25 are active, so the 20 that remain come from the limit and not from the activity
    // check.
    for (int pid = 1; pid <= 25; ++pid) vitals.diskActivity.push_back({pid, "busy", 10, 10, 0, 0});
    EXPECT_EQ(activeDiskProcesses(vitals).size(), 20u);
}

TEST(PortsPanel, SortedByPortThenPid) {
    // Port 8080 with pid 12 comes in twice, differing only in protocol. Neither sort key can
    // separate the two, so their order shows whether the sort is stable.
    const auto rows = portRows({port(8080, 90), port(22, 1, "sshd"), port(8080, 12), port(8080, 12, "node", PortProtocol::udp)}, "");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].port, 22);
    EXPECT_EQ(rows[1].pid, 12);
    EXPECT_EQ(rows[1].protocolType, PortProtocol::tcp) << "equal port and pid keep the Mac's order";
    EXPECT_EQ(rows[2].protocolType, PortProtocol::udp);
    EXPECT_EQ(rows[3].pid, 90);
}

TEST(PortsPanel, Filters) {
    const std::vector<PortInfo> ports = {port(3000, 1, "ruby"), port(30, 2, "ruby"), port(3030, 3, "ruby"),
                                         port(8030, 4, "ruby"), port(5432, 5, "node"), port(22, 6, "sshd")};
    struct Case {
        std::string filter;
        std::vector<std::int64_t> ports;
    };
    // Spaces and tabs are trimmed but a line break is not, so "30\n" finds nothing. Digits match
    // the start of a port: 30 finds 3000 and 3030 but not 8030. Text matches any part of the name
    // in any case, and blank text lists everything. The rows come out sorted by port whatever the
    // order of the input.
    const Case cases[] = {
        {" \t30 ", {30, 3000, 3030}}, {"NODE", {5432}},   {" \t ", {22, 30, 3000, 3030, 5432, 8030}},
        {"30\n", {}},                 {"zzz", {}},        {"ssh", {22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        std::vector<std::int64_t> shown;
        for (const auto& row : portRows(ports, c.filter)) shown.push_back(row.port);
        EXPECT_EQ(shown, c.ports);
    }
}

TEST(PortsPanel, DialogAndForceOffer) {
    const auto held = port(5432, 812, "postgres");
    // With no port picked the title is empty, so the dialog can be asked for its text at any time.
    EXPECT_EQ(portsDialogTitle(std::nullopt, false, "Studio"), "");
    EXPECT_EQ(portsDialogTitle(held, false, "Studio"), "Free port 5432 on Studio?");
    EXPECT_EQ(portsDialogTitle(held, true, "Studio"), "Force free port 5432 on Studio?");
    // The message promises a check before the signal: the process may have ended and the port gone
    // to another one since the list was read. It names the process and pid so the user can see
    // what is going to be stopped.
    EXPECT_EQ(portsDialogMessage(held, false, "Studio"),
              "Studio will check that postgres (PID 812) still holds port 5432, then ask it to quit (SIGTERM).");
    EXPECT_EQ(portsDialogMessage(held, true, "Studio"),
              "Studio will check that postgres (PID 812) still holds port 5432, then force it to quit (SIGKILL).");
    EXPECT_EQ(portsConfirmTitle(held, false), "Free port 5432");
    EXPECT_EQ(portsConfirmTitle(held, true), "Force free port 5432");
    EXPECT_EQ(freeButtonHelp(true), "Stop the process holding this port");
    EXPECT_EQ(freeButtonHelp(false), actionsForbidden);

    EXPECT_EQ(forceOffer(true, held), "Force free port 5432\u2026");
    EXPECT_EQ(forceOffer(true, std::nullopt), std::nullopt) << "a quit elsewhere left no port here";
    // The offer needs both the flag and a port; either one missing gives none.
    EXPECT_EQ(forceOffer(false, held), std::nullopt);
}

TEST(ProcessesPanel, FilterByNamePidOrUser) {
    const std::vector<ProcessEntry> entries = {
        process(42, "/usr/bin/alpha"),         process(142, "/usr/bin/beta"),     process(420, "/usr/bin/gamma"),
        process(7, "/opt/app42/bin/tool42"),   process(8, "/bin/zsh", "user42"),  process(9, "/bin/Node", "root"),
        process(10, "/bin/line\nbreak", "root"),
    };
    struct Case {
        std::string filter;
        std::vector<std::int64_t> pids;
    };
    // Pid 42 matches exactly, while 142 and 420 do not although they contain it; 7 gets in by its
    // name tool42 and 8 by its user. All loads are 0 here, so the rows come out by pid.
    const Case cases[] = {
        {"  42\t", {7, 8, 42}},  // the pid exactly, or contained in a name or user
        {"node", {9}},          {"ROOT", {9, 10}},     {"\n", {10}},  // a line break is kept and must match
        {"42\n", {}},           {"", {7, 8, 9, 10, 42, 142, 420}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(pids(processRows(entries, c.filter, ProcessSort::cpu)), c.pids);
    }
}

TEST(ProcessesPanel, SortsAreStableWithPidTies) {
    const std::vector<ProcessEntry> entries = {
        process(30, "/bin/worker10", "a", 0, 100), process(20, "/bin/worker2", "a", 5, 100),
        process(10, "/bin/Mac", "a", 0, 50),       process(5, "/bin/mac", "a", 5, 300),
    };
    // Loads of 5 come before loads of 0 and pids rise within each: 5, 20, then 10, 30.
    EXPECT_EQ(pids(processRows(entries, "", ProcessSort::cpu)), (std::vector<std::int64_t>{5, 20, 10, 30}));
    // 300 KB comes first, then 20 and 30, tied at 100 KB and settled by pid, then 50 KB.
    EXPECT_EQ(pids(processRows(entries, "", ProcessSort::memory)), (std::vector<std::int64_t>{5, 20, 30, 10}));
    // Digits by value; "Mac" and "mac" are equal to the collator and keep the Mac's order.
    EXPECT_EQ(pids(processRows(entries, "", ProcessSort::name)), (std::vector<std::int64_t>{10, 5, 20, 30}));
}

TEST(ProcessesPanel, LimitAfterFilterAndSortAndTheCount) {
    std::vector<ProcessEntry> entries;
    // Loads run from 0 to 6 with 50 processes each, so the 200 rows by CPU are exactly those with
    // loads 6, 5, 4 and 3. The process added next has load 0 and falls outside them.
    for (int pid = 1; pid <= 350; ++pid) entries.push_back(process(pid, "/bin/p" + std::to_string(pid), "a", pid % 7));
    entries.push_back(process(999, "/bin/special", "a", 0));
    const auto rows = processRows(entries, "", ProcessSort::cpu);
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(rows.front().cpuPercent, 6);
    EXPECT_EQ(processRows(entries, "", ProcessSort::name).size(), 200u);
    // Found although it is not among the first 200, which proves that the filter runs before the
    // cut.
    EXPECT_EQ(pids(processRows(entries, "special", ProcessSort::cpu)), (std::vector<std::int64_t>{999}));
    // The count is that of the whole snapshot, 350 + 1, not of the 200 rows shown.
    EXPECT_EQ(processCount(ProcessSnapshot(entries)), "351 processes");
    EXPECT_EQ(processCount(std::nullopt), "0 processes");
    EXPECT_EQ(processCount(ProcessSnapshot({process(1, "/sbin/launchd")})), "1 processes");
    EXPECT_EQ(cpuText(12.34), "12.3%");
    {
        // The desktop's number settings (a German one writes a decimal comma)
        // do not change the panels' figures.
        const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing: run scripts/setup";
        // EXPECT and not ASSERT: a failed ASSERT would leave the test before the restore and hand
        // the German locale to the tests that follow.
        EXPECT_EQ(cpuText(12.34), "12.3%");
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
    EXPECT_EQ(processQuitHelp(true, "Safari", "Studio"), "Quit Safari on Studio");
    EXPECT_EQ(processQuitHelp(false, "Safari", "Studio"), actionsForbidden);
}

TEST(ProcessInspector, ParentChainAndAdvice) {
    // launchd (1) ← p2 ← … ← p9; p10 is inspected.
    std::vector<ProcessEntry> entries = {process(1, "/sbin/launchd", "root", 0, 0, 1)};
    // Each process has the one before it as parent, so p9 leads back to launchd in eight steps,
    // more than the chain shows.
    for (int pid = 2; pid <= 9; ++pid) entries.push_back(process(pid, "/bin/p" + std::to_string(pid), "a", 0, 0, pid - 1));
    const ProcessSnapshot snapshot(entries);
    // The chain starts at the parent, not at the inspected process, and stops after six names: 9
    // down to 4.
    EXPECT_EQ(parentChain(snapshot, process(10, "/bin/leaf", "a", 0, 0, 9)),
              "p9 (9) \u2190 p8 (8) \u2190 p7 (7) \u2190 p6 (6) \u2190 p5 (5) \u2190 p4 (4)");
    // launchd is its own parent in this snapshot, so the walk has to end there and not repeat it
    // until the limit.
    EXPECT_EQ(parentChain(snapshot, process(3, "/bin/p3", "a", 0, 0, 2)), "p2 (2) \u2190 launchd (1)");
    // The parent 77 is not in the snapshot, which leaves no chain. The next process names itself
    // as parent and must not be listed as its own ancestor.
    EXPECT_EQ(parentChain(snapshot, process(11, "/bin/orphan", "a", 0, 0, 77)), "");
    EXPECT_EQ(parentChain(snapshot, process(12, "/bin/self", "a", 0, 0, 12)), "");
    EXPECT_EQ(parentChain(std::nullopt, process(10, "/bin/leaf", "a", 0, 0, 9)), "");

    EXPECT_EQ(adviceTone(KillAdvice::Level::likelySafe), Tone::good);
    EXPECT_EQ(adviceHeadline(KillAdvice::Level::caution), "Check before ending");
    EXPECT_EQ(adviceTone(KillAdvice::Level::avoid), Tone::critical);
    EXPECT_EQ(adviceHeadline(KillAdvice::Level::avoid), "Avoid ending this");
    EXPECT_EQ(inspectorSubtitle(process(42, "/bin/zsh", "dana"), "Studio"), "PID 42 \u00b7 dana on Studio");
}

}  // namespace
}  // namespace vintrel::panels
