/*
 * Decides what the containers panel says about a snapshot: titles, notes, dot colours, the Manage
 * state, the confirmation and the rows of the virtual machines. The functions keep no state and
 * take all they need as arguments, so the same input gives the same text. Most lines are built by
 * collecting the parts that exist and joining them with middleDot, which keeps a missing value
 * from leaving a stray separator.
 */
#include "VintrelRemote/Views/PanelsView/ContainersPanelRules.h"

#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelRemote/Views/PanelsView/PanelJoin.h"

namespace vintrel::panels {

std::optional<std::string> containersHeadline(const ContainerSnapshot& snapshot, std::string_view macName) {
    if (!snapshot.nothingInstalled()) return std::nullopt;
    return "No container engine or VM manager on " + std::string(macName);
}

bool showsVirtualMachines(const ContainerSnapshot& snapshot) {
    // Either list is enough, as machineRows() shows both in one table.
    return !snapshot.virtualMachines.empty() || !snapshot.vmProcesses.empty();
}

std::string engineTitle(const ContainerEngineReport& engine) {
    std::string title(displayName(engine.kind));
    if (engine.context) title += std::string(middleDot) + *engine.context;
    return title;
}

std::string engineNote(const ContainerEngineReport& engine) {
    return decimalText(static_cast<std::uint64_t>(engine.runningCount())) + " of " +
           decimalText(static_cast<std::uint64_t>(engine.containers.size())) + " running";
}

PaletteRole containerDot(const ContainerState& state) {
    using Kind = ContainerState::Kind;
    switch (state.kind) {
    case Kind::running:
    // A restarting container counts as good, like a running one. Kinds not named here fall to the
    // muted default, and so would a kind added later.
    case Kind::restarting: return PaletteRole::good;
    case Kind::paused: return PaletteRole::warning;
    default: return PaletteRole::textTertiary;
    }
}

std::string containerSubtitle(const ContainerInfo& container) {
    std::vector<std::string> parts;
    if (!container.image.empty()) parts.push_back(container.image);
    std::vector<std::string> ports;
    // The dereference relies on publishedPorts() returning only ports that have a hostPort. Image
    // "nginx", ports 80 and 443 and project "shop" give "nginx · 80, 443 · shop".
    for (const auto& port : container.publishedPorts()) ports.push_back(decimalText(*port.hostPort));
    if (!ports.empty()) parts.push_back(joinedWith(ports, ", "));
    if (container.composeProject && !container.composeProject->empty()) parts.push_back(*container.composeProject);
    return joinedWith(parts, middleDot);
}

std::optional<std::string> containerStatsText(const ContainerInfo& container) {
    if (!container.stats) return std::nullopt;
    std::vector<std::string> parts;
    if (container.stats->cpuPercent) parts.push_back(formatFixed(*container.stats->cpuPercent, 1) + "%");
    if (container.stats->memoryUsedBytes) parts.push_back(ByteCountText::memory(*container.stats->memoryUsedBytes));
    // Stats with neither value give an empty string rather than no value; containerCards() shows
    // both as empty. CPU keeps one decimal, so 2 reads "2.0%".
    return joinedWith(parts, middleDot);
}

bool manageEnabled(const ContainerInfo& container, bool actionsAllowed, bool containerBusy) {
    // All three must hold: actions are allowed, no action is under way, and this container has
    // something to offer in its present state.
    return actionsAllowed && !containerBusy && !container.availableActions().empty();
}

std::string manageHelp(bool actionsAllowed, std::string_view macName) {
    if (!actionsAllowed) {
        return "This Mac allows actions only for consoles paired as \u201cView and act\u201d, with Allow actions on in "
               "Vintrel.";
    }
    return "Start, stop or remove this container on " + std::string(macName);
}

ContainerConfirmation containerConfirmation(ContainerAction action, const ContainerInfo& container,
                                            std::string_view macName) {
    // Only Remove gets the trash icon and the destructive mark. The verb serves as both the button
    // and the start of the question: "Remove", container "web" and Mac "Studio" give "Remove web
    // on Studio?". The closing sentence about Remove is part of the message for the other actions
    // too.
    const bool remove = action == ContainerAction::remove;
    const std::string verb(title(action));
    return {remove ? "trash" : "shippingbox", verb + " " + container.name + " on " + std::string(macName) + "?",
            std::string(macName) +
                " will check that this is still the same container, in a state where this applies, before it acts. "
                "Remove keeps volumes and images.",
            verb, remove};
}

std::string machinesNote(const ContainerSnapshot& snapshot) {
    return decimalText(static_cast<std::uint64_t>(snapshot.runningVMs())) + " running";
}

// Walks the text word by word, split at spaces only, and copies each space as it is, so runs of
// spaces survive. "shut off" becomes "Shut Off" and "RUNNING" becomes "Running".
std::string capitalisedWords(std::string_view text) {
    std::string result;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            result += ' ';
            ++at;
            continue;
        }
        const auto end = text.find(' ', at);
        const std::string_view word = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // Takes a whole grapheme, not a byte, so an accented or multi-byte first letter is not cut
        // in two. The rest starts at the size of the original prefix, since upper-casing can
        // change the length.
        const std::string first = text::graphemePrefix(word, 1);
        result += text::uppercased(first) + text::lowercased(word.substr(first.size()));
        // A word here has at least one character, because spaces were handled above, so the
        // position moves forward and the loop ends.
        at += word.size();
    }
    return result;
}

std::vector<MachineRow> machineRows(const ContainerSnapshot& snapshot) {
    std::vector<MachineRow> rows;
    for (const auto& machine : snapshot.virtualMachines) {
        // The state comes first and is always present; CPUs and memory are added only when known,
        // as in "Running · 4 CPU" for a machine without a memory figure.
        std::vector<std::string> parts{capitalisedWords(machine.state)};
        if (machine.cpus) parts.push_back(decimalText(*machine.cpus) + " CPU");
        if (machine.memoryBytes) parts.push_back(ByteCountText::memory(*machine.memoryBytes));
        rows.push_back({machine.name + std::string(middleDot) + std::string(displayName(machine.source)),
                        joinedWith(parts, middleDot), machine.isRunning});
    }
    // Processes follow the machines and never get the good dot. Their memory is always shown,
    // while CPU appears only when measured, without decimals: 12.4 reads "12% CPU".
    for (const auto& process : snapshot.vmProcesses) {
        std::vector<std::string> parts;
        if (process.cpuPercent) parts.push_back(formatFixed(*process.cpuPercent, 0) + "% CPU");
        parts.push_back(ByteCountText::memory(process.memoryFootprintBytes));
        rows.push_back({process.kind + " (PID " + decimalText(process.pid) + ")", joinedWith(parts, middleDot), false});
    }
    return rows;
}

}  // namespace vintrel::panels
