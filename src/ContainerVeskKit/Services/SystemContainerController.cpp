/*
 * Performs a container action in two steps: it lists the container afresh, then runs the command
 * only if that listing still agrees with what the caller holds. Results of the kind "changed" come
 * from the checks before the command, so they mean that nothing was done; "failed" can come from
 * either step. The cancel token can interrupt the listing, but once runAction has launched the
 * command it has no further effect.
 */
#include "ContainerVeskKit/Services/SystemContainerController.h"

#include "ContainerVeskKit/Parsing/ContainerListParsers.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

// Either id may be the shortened one, so a prefix match in both directions counts: "3f2a" matches
// "3f2a9c" whichever of them was listed.
bool sameContainer(const std::string& listed, const std::string& requested) {
    return listed.starts_with(requested) || requested.starts_with(listed);
}

}  // namespace

CommandOutput containerTools::runAction(const CommandRunning& runner, const std::string& path, const std::vector<std::string>& arguments,
                                        std::stop_token cancel) {
    throwIfCancelled(cancel);
    // The token is not passed on, which is why it has to be checked just before.
    return runner.runToCompletion(path, arguments);
}

std::string_view SystemContainerController::commandWord(ContainerAction action) {
    // Only remove differs from the engine's word; the other actions send their raw value straight
    // to the command line, so changing a raw value changes the command.
    return action == ContainerAction::remove ? "rm" : rawValue(action);
}

std::string_view SystemContainerController::participle(ContainerAction action) {
    switch (action) {
    case ContainerAction::start: return "started";
    case ContainerAction::stop: return "stopped";
    case ContainerAction::restart: return "restarted";
    case ContainerAction::pause: return "paused";
    case ContainerAction::unpause: return "resumed";
    case ContainerAction::remove: return "removed";
    }
    // Reached only by a value outside the listed actions. With no default case in the switch,
    // compilers can warn when a new action is left out.
    return "changed";
}

ContainerActionResult SystemContainerController::perform(ContainerAction action, const ContainerInfo& container, ContainerEngineKind engine,
                                                         std::stop_token cancel) const {
    if (!ContainerID::isValid(container.id)) return ContainerActionResult::changed("that is not a container ID.");
    const std::string label = containerTools::engineLabel(engine);
    const auto path = containerTools::locator(tools_, engine).locate();
    if (!path) return ContainerActionResult::failed(label + " is not installed.");

    CommandOutput listing;
    try {
        // The id acts as a filter here, so a container that is gone normally shows up as an empty
        // list with status 0, handled below, and not as an error.
        listing = runner_.run(*path, containerTools::listArguments(engine, container.id), cancel);
    } catch (...) {
        return ContainerActionResult::failed(describeFailure(std::current_exception()));
    }
    if (listing.status != 0) {
        return ContainerActionResult::failed(toolText::firstLine(listing.stderrText).value_or(label + " could not list containers."));
    }
    const auto containers = containerTools::parseList(engine, listing.stdoutText);
    const auto found = std::find_if(containers.begin(), containers.end(),
                                    [&](const ContainerInfo& listed) { return sameContainer(listed.id, container.id); });
    if (found == containers.end()) return ContainerActionResult::changed(container.name + " no longer exists.");
    // A different name means that the user would be acting on something other than what was shown,
    // so the action is refused and the new name is given.
    if (found->name != container.name) return ContainerActionResult::changed("the container is now called " + found->name + ".");
    // Taken from the fresh listing, not from the caller's container, whose state may be out of
    // date.
    const auto offered = found->availableActions();
    if (std::find(offered.begin(), offered.end(), action) == offered.end()) {
        // The label is lowered to sit inside the sentence: a label "Paused" with the start action
        // gives "web is paused, so it cannot be started."
        return ContainerActionResult::changed(found->name + " is " + text::lowercased(found->state.label()) + ", so it cannot be " +
                                              std::string(participle(action)) + ".");
    }

    CommandOutput outcome;
    try {
        // Uses the id from the listing, which for Docker is the full one, so a short id from the
        // caller cannot come to mean another container.
        outcome = containerTools::runAction(runner_, *path, {std::string(commandWord(action)), found->id}, cancel);
    } catch (...) {
        return ContainerActionResult::failed(describeFailure(std::current_exception()));
    }
    if (outcome.status != 0) {
        return ContainerActionResult::failed(containerTools::errorLine(outcome, label));
    }
    return ContainerActionResult::done();
}

}  // namespace vintrel
