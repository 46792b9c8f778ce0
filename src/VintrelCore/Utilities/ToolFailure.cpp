#include "VintrelCore/Utilities/ToolFailure.h"

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

std::string toolFailureMessage(const CommandOutput& output, std::string_view toolName) {
    std::string message = text::trimmed(output.stderrText);
    if (!message.empty()) return message;
    return std::string(toolName) + " exited with status " + decimalText(static_cast<std::int64_t>(output.status));
}

}  // namespace vintrel
