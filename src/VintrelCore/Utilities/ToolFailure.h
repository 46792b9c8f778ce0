#pragma once

#include <string>
#include <string_view>

#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// The sentence for a tool that ended with a non-zero status: its standard
// error trimmed of white space and line breaks, or, when that is empty, the
// tool's name, " exited with status " and the status.
std::string toolFailureMessage(const CommandOutput& output, std::string_view toolName);

}  // namespace vintrel

namespace vintrel {

// Why the bus tool (busctl) failed: no bus to connect to, no such service on
// it, or anything else (its own error text then says what).
enum class BusToolFailure { noBus, noService, other };
BusToolFailure classifyBusToolFailure(const CommandOutput& output);

}  // namespace vintrel
