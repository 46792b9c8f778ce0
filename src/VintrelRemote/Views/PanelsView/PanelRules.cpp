/*
 * Turns a Mac's vitals, its process and port lists and the state of an action into the tones,
 * texts, bar sizes and ordered rows that the panels show. The functions work from their arguments
 * and keep no state of their own, so calls need no set order; the caller supplies the current
 * time, the Mac's name and whether actions are allowed. Row builders return copies and leave their
 * input as it was, giving no rows while there are no vitals. Where a figure is unknown rather than
 * zero, the text shows a dash or the field stays unset, so the two cases remain distinct.
 */
#include "PanelRules.h"

#include <algorithm>
#include <cmath>

#include "CPUVeskKit/Models/CPUTopology.h"
#include "CPUVeskKit/Models/PercentText.h"
#include "RemoteConsoleKit/Fleet/CaseInsensitive.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel::panels {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new tone. Neutral leaves the switch and shares the final return, which also covers a value
// outside the enum.
ToneLook toneLook(Tone tone) {
    switch (tone) {
    case Tone::good: return {"checkmark.circle.fill", PaletteRole::good};
    case Tone::warning: return {"exclamationmark.triangle.fill", PaletteRole::warning};
    case Tone::critical: return {"xmark.octagon.fill", PaletteRole::critical};
    case Tone::neutral: break;
    }
    return {"info.circle.fill", PaletteRole::accent};
}

// Returns views of string literals, which live as long as the program, so callers may keep them.
std::string_view toneName(Tone tone) {
    switch (tone) {
    case Tone::good: return "good";
    case Tone::warning: return "warning";
    case Tone::critical: return "critical";
    case Tone::neutral: break;
    }
    return "neutral";
}

// The time comes in as an argument, so the text stays as it was until the caller asks again with a
// later one.
std::optional<std::string> updatedText(std::optional<Date> loadedAt, Date now) {
    if (!loadedAt) return std::nullopt;
    return "Updated " + Format::relative(loadedAt, now);
}

// The force flag picks the verb, the signal named, the warning about unsaved work and the
// destructive mark together, so they can't disagree. For "node" with PID 812 on "Studio", force
// gives the title "Force quit node on Studio?" and the button "Force Quit node".
QuitDialog quitDialog(const ProcessEntry& target, bool force, std::string_view macName) {
    const std::string name = target.name();
    const std::string mac(macName);
    QuitDialog dialog;
    dialog.title = std::string(force ? "Force quit" : "Quit") + " " + name + " on " + mac + "?";
    dialog.message = mac + " will check that this is still the same " + name + " (PID " + std::to_string(target.pid) +
                     (force ? "), then force it to quit (SIGKILL). Unsaved work in it is lost."
                            : "), then ask it to quit (SIGTERM).");
    dialog.confirm = std::string(force ? "Force Quit " : "Quit ") + name;
    dialog.destructive = force;
    return dialog;
}

std::string quitButtonHelp(bool actionsAllowed, std::string_view macName) {
    return actionsAllowed ? "Quit this process on " + std::string(macName) : std::string(actionsForbidden);
}

// A missing thermal level counts as not hot, leaving the load to decide. The bound is inclusive: a
// total of 0.9 warns and 0.89 doesn't. This verdict goes no higher than warning.
Tone cpuTone(const CPUUsage& usage, std::optional<ThermalLevel> thermal) {
    const bool hot = thermal && isElevated(*thermal);
    return hot || usage.total >= 0.9 ? Tone::warning : Tone::good;
}

double coreBarHeight(double fraction) {
    constexpr double track = 90, least = 3;
    // NaN needs its own test because comparisons with it are false: it would pass both range
    // checks, and std::max would hand it back as the height. In range, 0.5 gives 45 points, while
    // 0.02 works out at 1.8 and is raised to 3.
    if (std::isnan(fraction) || fraction <= 0) return least;
    if (fraction > 1) return track;
    return std::max(fraction * track, least);
}

std::string coresNote(const std::optional<CPUTopology>& topology, std::size_t coreCount) {
    if (topology) return topology->coresLabel();
    return std::to_string(coreCount) + " cores";
}

std::string coreHelp(std::size_t index, double fraction) {
    return "Core " + std::to_string(index) + ": " + Format::percent(fraction);
}

std::vector<TableRow> cpuRows(const std::optional<MacVitals>& vitals) {
    std::vector<TableRow> rows;
    if (!vitals) return rows;
    for (const auto& row : vitals->topCPU) {
        // Testing before the push keeps the table to the limit, and the rows taken are the first
        // ones in the order the vitals list them; nothing is sorted here.
        if (rows.size() == processTableLimit) break;
        rows.push_back({row.pid, row.name, PercentText::ofOneCore(row.percent)});
    }
    return rows;
}

// Shows the footprint in bytes, while the memory sort in processRows goes by residentKB, so the
// two lists can rank processes differently.
std::vector<TableRow> memoryRows(const std::optional<MacVitals>& vitals) {
    std::vector<TableRow> rows;
    if (!vitals) return rows;
    for (const auto& row : vitals->topMemory) {
        if (rows.size() == processTableLimit) break;
        rows.push_back({row.pid, row.name, ByteCountText::memory(row.footprintBytes)});
    }
    return rows;
}

Tone memoryTone(MemoryAssessment::Tone tone) {
    switch (tone) {
    case MemoryAssessment::Tone::good: return Tone::good;
    case MemoryAssessment::Tone::warning: return Tone::warning;
    case MemoryAssessment::Tone::critical: return Tone::critical;
    case MemoryAssessment::Tone::unknown: break;
    }
    return Tone::neutral;
}

// Order and colours match the first four entries of memoryLegend and must change together with
// them. Free memory has no segment; its legend entry uses the track colour instead.
std::vector<Segment> memorySegments(const MemoryBreakdown& breakdown) {
    return {{static_cast<double>(breakdown.app), PaletteRole::accent},
            {static_cast<double>(breakdown.wired), PaletteRole::violet},
            {static_cast<double>(breakdown.compressed), PaletteRole::warning},
            {static_cast<double>(breakdown.cachedFiles), PaletteRole::teal}};
}

// Swap has no colour role because no segment of the bar stands for it. An unknown swap figure
// gives a dash, whereas a known zero is formatted like other sizes.
std::vector<LegendEntry> memoryLegend(const MemoryBreakdown& breakdown, std::optional<std::uint64_t> swapUsed) {
    return {{PaletteRole::accent, "App", ByteCountText::memory(breakdown.app)},
            {PaletteRole::violet, "Wired", ByteCountText::memory(breakdown.wired)},
            {PaletteRole::warning, "Compressed", ByteCountText::memory(breakdown.compressed)},
            {PaletteRole::teal, "Cached files", ByteCountText::memory(breakdown.cachedFiles)},
            {PaletteRole::track, "Free", ByteCountText::memory(breakdown.free)},
            {std::nullopt, "Swap used", swapUsed ? ByteCountText::memory(*swapUsed) : "\u2014"}};
}

namespace {

// No figure gives the arrow and a dash; a negative rate is raised to zero before formatting.
std::string rate(std::string_view arrow, std::optional<double> bytesPerSecond) {
    if (!bytesPerSecond) return std::string(arrow) + " \u2014";
    return std::string(arrow) + " " + ByteCountText::binary(std::max(*bytesPerSecond, 0.0)) + "/s";
}

}  // namespace

std::string readRate(std::optional<double> bytesPerSecond) { return rate("\u2193", bytesPerSecond); }
std::string writeRate(std::optional<double> bytesPerSecond) { return rate("\u2191", bytesPerSecond); }

// The rate fields have three outcomes: unset when volumes aren't measured, arrows with dashes and
// no device when this volume's path has no entry, and real figures with the device when it has
// one.
std::vector<VolumeRow> volumeRows(const std::optional<MacVitals>& vitals, bool measuresVolumes) {
    std::vector<VolumeRow> rows;
    if (!vitals) return rows;
    for (const auto& volume : vitals->volumes) {
        VolumeRow row;
        row.icon = volume.isRoot ? "internaldrive.fill" : "externaldrive";
        row.name = volume.name;
        row.pill = volume.kindLabel();
        row.usedFraction = volume.usedFraction();
        row.sizes = ByteCountText::storage(volume.usedBytes()) + " used of " + ByteCountText::storage(volume.totalBytes);
        row.available = ByteCountText::storage(volume.availableBytes()) + " available";
        if (measuresVolumes) {
            const auto io = vitals->volumeIO.find(volume.path);
            const bool known = io != vitals->volumeIO.end();
            // The conditional evaluates just the branch it picks, so the end iterator isn't
            // dereferenced when the path wasn't found.
            row.read = readRate(known ? std::optional(io->second.readBytesPerSecond) : std::nullopt);
            row.write = writeRate(known ? std::optional(io->second.writeBytesPerSecond) : std::nullopt);
            if (known) row.device = io->second.device;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<DiskActivity> activeDiskProcesses(const std::optional<MacVitals>& vitals) {
    std::vector<DiskActivity> rows;
    if (!vitals) return rows;
    for (const auto& activity : vitals->diskActivity) {
        // The limit counts rows kept, not entries read: if the first 5 of 30 entries are idle and
        // the others busy, the next 20 are shown.
        if (rows.size() == diskActivityLimit) break;
        if (activity.totalBytesPerSecond() > 0) rows.push_back(activity);
    }
    return rows;
}

std::string trimmedFilter(std::string_view filter) { return text::trimmed(filter, text::TrimSet::spacesAndTabs); }

// Sorts by port, then pid, and equal pairs keep their incoming order. A filter matches the start
// of the port number or any part of the process name, ignoring case: "80" keeps ports 80 and 8080,
// but keeps 1080 only if its process name contains "80".
std::vector<PortInfo> portRows(const std::vector<PortInfo>& ports, std::string_view filter) {
    std::vector<PortInfo> rows = ports;
    std::stable_sort(rows.begin(), rows.end(), [](const PortInfo& a, const PortInfo& b) {
        return a.port != b.port ? a.port < b.port : a.pid < b.pid;
    });
    const std::string wanted = trimmedFilter(filter);
    if (wanted.empty()) return rows;
    std::erase_if(rows, [&](const PortInfo& port) {
        return !std::to_string(port.port).starts_with(wanted) && !caseless::contains(port.processName, wanted);
    });
    return rows;
}

// Gives an empty title when no port is being confirmed, so it can be asked for while the dialog is
// closed.
std::string portsDialogTitle(const std::optional<PortInfo>& confirming, bool force, std::string_view macName) {
    if (!confirming) return {};
    return std::string(force ? "Force free" : "Free") + " port " + std::to_string(confirming->port) + " on " +
           std::string(macName) + "?";
}

std::string portsDialogMessage(const PortInfo& port, bool force, std::string_view macName) {
    return std::string(macName) + " will check that " + port.processName + " (PID " + std::to_string(port.pid) +
           ") still holds port " + std::to_string(port.port) +
           (force ? ", then force it to quit (SIGKILL)." : ", then ask it to quit (SIGTERM).");
}

std::string portsConfirmTitle(const PortInfo& port, bool force) {
    return std::string(force ? "Force free port " : "Free port ") + std::to_string(port.port);
}

std::string freeButtonHelp(bool actionsAllowed) {
    return actionsAllowed ? "Stop the process holding this port" : std::string(actionsForbidden);
}

// Needs both the failed gentler attempt's flag and the port it concerned, since the text names
// that port.
std::optional<std::string> forceOffer(bool lastActionNeedsForce, const std::optional<PortInfo>& lastPort) {
    if (!lastActionNeedsForce || !lastPort) return std::nullopt;
    return "Force free port " + std::to_string(lastPort->port) + "\u2026";
}

// Name and user match on any part, but a pid must match whole, unlike the port prefix in portRows:
// "12" finds pid 12, not 120 or 512, unless their name or user contains it.
std::vector<ProcessEntry> processRows(const std::vector<ProcessEntry>& entries, std::string_view filter,
                                      ProcessSort sort) {
    // Thousands of processes come every 5 s and 200 are shown: the matching
    // ones are ordered by reference, and only the rows shown are copied.
    const std::string wanted = trimmedFilter(filter);
    // These pointers lead into the caller's vector, which must stay unchanged until the rows are
    // copied at the end.
    std::vector<const ProcessEntry*> kept;
    kept.reserve(entries.size());
    for (const auto& entry : entries) {
        if (wanted.empty() || caseless::contains(entry.name(), wanted) || std::to_string(entry.pid) == wanted ||
            caseless::contains(entry.user, wanted))
            kept.push_back(&entry);
    }
    // Capping by the number kept keeps the middle iterator of each partial sort in range, even
    // with no matches. Beyond this count the order is unspecified, so later steps read just the
    // first part.
    const std::size_t shown = std::min(kept.size(), processRowLimit);
    // The place in the Mac's list breaks the last ties, as a stable sort would.
    const auto before = [](const ProcessEntry* a, const ProcessEntry* b, auto aKey, auto bKey) {
        // Larger keys come first, then lower pids: at equal CPU, pid 12 precedes pid 40. The
        // addresses can be compared as positions because both pointers lead into the same vector.
        return aKey != bKey ? aKey > bKey : a->pid != b->pid ? a->pid < b->pid : a < b;
    };
    switch (sort) {
    case ProcessSort::cpu:
        std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(shown), kept.end(),
                          [&](const ProcessEntry* a, const ProcessEntry* b) { return before(a, b, a->cpuPercent, b->cpuPercent); });
        break;
    case ProcessSort::memory:
        std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(shown), kept.end(),
                          [&](const ProcessEntry* a, const ProcessEntry* b) { return before(a, b, a->residentKB, b->residentKB); });
        break;
    case ProcessSort::name: {
        // The display name is worked out from the path: once per row, not per comparison.
        std::vector<std::pair<std::string, const ProcessEntry*>> keys;
        keys.reserve(kept.size());
        for (const ProcessEntry* entry : kept) keys.emplace_back(entry->name(), entry);
        std::partial_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(shown), keys.end(), [](const auto& a, const auto& b) {
            // Equal names fall back to the place in the list, without looking at the pid as the
            // other two sorts do.
            const int order = text::collateLikeFileNames(a.first, b.first);
            return order != 0 ? order < 0 : a.second < b.second;
        });
        // Puts the chosen order back into the shared pointer list so one copying loop serves all
        // three sorts. Entries past the shown count are left stale and may repeat ones already
        // placed.
        for (std::size_t i = 0; i < shown; ++i) kept[i] = keys[i].second;
        break;
    }
    }
    std::vector<ProcessEntry> rows;
    rows.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) rows.push_back(*kept[i]);
    return rows;
}

// A pid can be reused after its process ends, so both start times must match too. The result is
// the snapshot's own entry with its current figures, not the one passed in.
std::optional<ProcessEntry> sameProcess(const std::optional<ProcessSnapshot>& snapshot, const ProcessEntry& chosen) {
    if (!snapshot) return std::nullopt;
    for (const auto& entry : snapshot->entries) {
        if (entry.pid == chosen.pid && entry.startTime == chosen.startTime &&
            entry.identityStartTime == chosen.identityStartTime)
            return entry;
    }
    return std::nullopt;
}

// Counts the whole snapshot, before filtering and the row limit: 450 entries read "450 processes"
// though at most 200 rows are shown. No snapshot counts as zero.
std::string processCount(const std::optional<ProcessSnapshot>& snapshot) {
    return std::to_string(snapshot ? snapshot->entries.size() : 0) + " processes";
}

std::string cpuText(double percent) { return formatFixed(percent, 1) + "%"; }

std::string processQuitHelp(bool actionsAllowed, std::string_view name, std::string_view macName) {
    if (!actionsAllowed) return std::string(actionsForbidden);
    return "Quit " + std::string(name) + " on " + std::string(macName);
}

std::string parentChain(const std::optional<ProcessSnapshot>& snapshot, const ProcessEntry& entry) {
    if (!snapshot) return {};
    constexpr std::size_t links = 6;
    std::string chain;
    std::size_t shown = 0;
    for (const auto& ancestor : snapshot->ancestors(entry)) {
        // The count rises after the comparison, so six ancestors are added and the seventh ends
        // the loop.
        if (shown++ == links) break;
        if (!chain.empty()) chain += " \u2190 ";
        chain += ancestor.name() + " (" + std::to_string(ancestor.pid) + ")";
    }
    return chain;
}

// Avoid shares the final return, so a level without a case of its own gets the most cautious tone;
// adviceHeadline falls back the same way.
Tone adviceTone(KillAdvice::Level level) {
    switch (level) {
    case KillAdvice::Level::likelySafe: return Tone::good;
    case KillAdvice::Level::caution: return Tone::warning;
    case KillAdvice::Level::avoid: break;
    }
    return Tone::critical;
}

std::string adviceHeadline(KillAdvice::Level level) {
    switch (level) {
    case KillAdvice::Level::likelySafe: return "Probably safe to end";
    case KillAdvice::Level::caution: return "Check before ending";
    case KillAdvice::Level::avoid: break;
    }
    return "Avoid ending this";
}

std::string inspectorSubtitle(const ProcessEntry& entry, std::string_view macName) {
    return "PID " + std::to_string(entry.pid) + " \u00b7 " + entry.user + " on " + std::string(macName);
}

std::string openFileLine(const OpenFile& file) { return file.descriptor + " " + file.type + " " + file.name; }

}  // namespace vintrel::panels
