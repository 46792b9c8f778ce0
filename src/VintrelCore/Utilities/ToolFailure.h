#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// A kit's failure with one case, `commandFailed`, carrying the sentence the
// user reads; that sentence is also its description. Each kit instantiates its
// own type through a tag, so one kit's failure is never caught as another's.
template <class Tag>
class CommandFailedError : public std::runtime_error {
public:
    static CommandFailedError commandFailed(const std::string& message) { return CommandFailedError(message); }
    std::string description() const { return what(); }
    friend bool operator==(const CommandFailedError& a, const CommandFailedError& b) {
        return a.description() == b.description();
    }

private:
    explicit CommandFailedError(const std::string& message) : std::runtime_error(message) {}
};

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
