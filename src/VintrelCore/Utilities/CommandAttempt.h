#pragma once

#include <exception>
#include <optional>
#include <stop_token>
#include <string>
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

// The description of whatever a run threw, for a result sentence.
std::string describeFailure(const std::exception_ptr& error);

}  // namespace vintrel
