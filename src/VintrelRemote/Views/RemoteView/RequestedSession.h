#pragma once

#include <optional>

#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

// The session of the paired Mac that a sheet's request names; none without
// a request or when no paired Mac has that id.
inline MacSession* requestedSession(const ConsoleModel* console, const std::optional<SSHRequest>& request) {
    if (!console || !request) return nullptr;
    const auto found = console->sessions().find(request->macID);
    return found == console->sessions().end() ? nullptr : found->second;
}

}  // namespace vintrel
