#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ContainerVeskKit/Models/ContainerAction.h"
#include "ContainerVeskKit/Models/ContainerSnapshot.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

// What the containers panel shows of the engines, containers and virtual
// machines, and what its Manage menu and confirmation say.
namespace vintrel::panels {

std::optional<std::string> containersHeadline(const ContainerSnapshot& snapshot, std::string_view macName);
bool showsVirtualMachines(const ContainerSnapshot& snapshot);

// "Docker · desktop-linux"
std::string engineTitle(const ContainerEngineReport& engine);
// "2 of 5 running"
std::string engineNote(const ContainerEngineReport& engine);

PaletteRole containerDot(const ContainerState& state);
// "nginx · 8080, 8443 · web"
std::string containerSubtitle(const ContainerInfo& container);
// "12.5% · 256 MB"; none without statistics.
std::optional<std::string> containerStatsText(const ContainerInfo& container);

bool manageEnabled(const ContainerInfo& container, bool actionsAllowed, bool containerBusy);
std::string manageHelp(bool actionsAllowed, std::string_view macName);

struct ContainerConfirmation {
    std::string icon;
    std::string title;
    std::string message;
    std::string confirm;
    bool destructive = false;
    friend bool operator==(const ContainerConfirmation&, const ContainerConfirmation&) = default;
};
ContainerConfirmation containerConfirmation(ContainerAction action, const ContainerInfo& container,
                                            std::string_view macName);

struct MachineRow {
    std::string label;
    std::string value;
    bool goodDot = false;
    friend bool operator==(const MachineRow&, const MachineRow&) = default;
};
std::string machinesNote(const ContainerSnapshot& snapshot);
// The virtual machines, then the processes that host them.
std::vector<MachineRow> machineRows(const ContainerSnapshot& snapshot);
// "not running" reads "Not Running".
std::string capitalisedWords(std::string_view text);

}  // namespace vintrel::panels
