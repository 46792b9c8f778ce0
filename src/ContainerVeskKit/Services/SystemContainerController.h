#pragma once

#include <stop_token>

#include "ContainerVeskKit/Models/ContainerAction.h"
#include "ContainerVeskKit/Models/ContainerModels.h"
#include "ContainerVeskKit/Reading/ContainerTools.h"

namespace vintrel {

// Carries out one container action the console asked for. Never fails: the
// outcome is done, changed (nothing was done, and why) or failed.
class ContainerControlling {
public:
    virtual ~ContainerControlling() = default;
    virtual ContainerActionResult perform(ContainerAction action, const ContainerInfo& container, ContainerEngineKind engine,
                                          std::stop_token cancel = {}) const = 0;
};

// Lists the container again by id and acts only when it still has the name
// the console showed and its state still offers the action; the command then
// addresses the id the engine just listed. Once the action's command is
// launched, a cancel no longer stops it: ending the tool would not undo what
// the engine already did, so its real outcome is reported.
class SystemContainerController : public ContainerControlling {
public:
    SystemContainerController(const CommandRunning& runner, ContainerToolLocators tools) : runner_(runner), tools_(std::move(tools)) {}

    ContainerActionResult perform(ContainerAction action, const ContainerInfo& container, ContainerEngineKind engine,
                                  std::stop_token cancel = {}) const override;

    // The engine's command word ("rm" for remove) and the participle used in refusals.
    static std::string_view commandWord(ContainerAction action);
    static std::string_view participle(ContainerAction action);

private:
    const CommandRunning& runner_;
    ContainerToolLocators tools_;
};

namespace containerTools {
// Runs an action's command to completion: nothing is launched for a task that
// is already cancelled, and a launched command is not interrupted. Throws
// CommandError::cancelled only in the first case.
CommandOutput runAction(const CommandRunning& runner, const std::string& path, const std::vector<std::string>& arguments,
                        std::stop_token cancel);
}  // namespace containerTools

}  // namespace vintrel
