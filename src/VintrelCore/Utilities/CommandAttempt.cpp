#include "VintrelCore/Utilities/CommandAttempt.h"

namespace vintrel {

void throwIfCancelled(std::stop_token cancel) {
    if (cancel.stop_requested()) throw CommandError::cancelled();
}

std::optional<CommandOutput> attemptCommand(const CommandRunning& runner, const std::string& path,
                                            const std::vector<std::string>& arguments, std::stop_token cancel) {
    return attempting(cancel, [&] { return runner.run(path, arguments, cancel); });
}

std::string describeFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "The command failed.";
    }
}

}  // namespace vintrel
