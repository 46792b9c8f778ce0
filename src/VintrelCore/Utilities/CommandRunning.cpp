#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

CommandError::CommandError(Kind kind, std::string toolName, const std::string& description)
    : std::runtime_error(description), kind_(kind), toolName_(std::move(toolName)) {}

CommandError CommandError::timedOut(std::string toolName) {
    const std::string description = toolName + " did not finish in time.";
    return CommandError(Kind::timedOut, std::move(toolName), description);
}

CommandError CommandError::cancelled() {
    return CommandError(Kind::cancelled, {}, "The command was cancelled.");
}

std::string lastPathComponent(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    if (end == 0) return path;
    const auto slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(begin, end - begin);
}

}  // namespace vintrel
