#include "VintrelCore/Utilities/ToolFailure.h"

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

std::string toolFailureMessage(const CommandOutput& output, std::string_view toolName) {
    std::string message = text::trimmed(output.stderrText);
    if (!message.empty()) return message;
    return std::string(toolName) + " exited with status " + decimalText(static_cast<std::int64_t>(output.status));
}

BusToolFailure classifyBusToolFailure(const CommandOutput& output) {
    const std::string& error = output.stderrText;
    if (error.find("Failed to connect to bus") != std::string::npos) return BusToolFailure::noBus;
    if (error.find("was not provided by any .service files") != std::string::npos ||
        error.find("org.freedesktop.DBus.Error.ServiceUnknown") != std::string::npos) {
        return BusToolFailure::noService;
    }
    return BusToolFailure::other;
}

}  // namespace vintrel
