#pragma once

#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <vector>

#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// One run of a tool whose failure the caller reports as "did not answer":
// absent on a time-out or a launch failure, the output (whatever its status)
// otherwise. A cancel is passed on as CommandError::cancelled.
std::optional<CommandOutput> attemptCommand(const CommandRunning& runner, const std::string& path,
                                            const std::vector<std::string>& arguments, std::stop_token cancel);

// Throws CommandError::cancelled once `cancel` is requested.
void throwIfCancelled(std::stop_token cancel);

// Any step whose failure the caller reports as "did not answer" (a tool, a
// local server): what `step` returns, or absent when it throws. A cancel,
// thrown by the step or requested meanwhile, is passed on as
// CommandError::cancelled.
template <class Step>
auto attempting(std::stop_token cancel, Step&& step) -> std::optional<std::invoke_result_t<Step&>> {
    try {
        return step();
    } catch (const CommandError& error) {
        if (error.kind() == CommandError::Kind::cancelled) throw;
    } catch (const std::exception&) {
        // A step that cannot even start counts as one that did not answer.
    }
    throwIfCancelled(cancel);
    return std::nullopt;
}

// The description of whatever a run threw, for a result sentence.
std::string describeFailure(const std::exception_ptr& error);

}  // namespace vintrel
