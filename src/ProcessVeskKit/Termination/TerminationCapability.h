#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "VintrelCore/Utilities/RawValues.h"

namespace vintrel {

// Whether a process may be ended from the program that asks.
enum class TerminationCapability { canTerminate, permissionRequired, protected_ };

template <>
struct KeyedCases<TerminationCapability> {
    static constexpr CaseTable<TerminationCapability, 3> table{{
        {TerminationCapability::canTerminate, "canTerminate"},
        {TerminationCapability::permissionRequired, "permissionRequired"},
        {TerminationCapability::protected_, "protected"},
    }};
};

std::string label(TerminationCapability capability);

// Decides the capability from a pid and the owner's login name or uid. No I/O.
struct PermissionService {
    std::string currentUser;
    std::int64_t ownPID = 0;
    // When known, a listed process's owner is decided by uid: a listed name
    // may be cut short. Ports carry only a login name and keep the name rule.
    std::optional<std::int64_t> currentUID;

    // pids below 2 and the program's own process are protected whoever owns
    // them; an unknown owner is given the benefit of the doubt.
    TerminationCapability capability(std::int64_t pid, const std::optional<std::string>& user) const;
    // The same rule by uid; uid 0 stands for root. Without a currentUID,
    // `user` decides as above.
    TerminationCapability capability(std::int64_t pid, std::int64_t uid, const std::optional<std::string>& user) const;

    friend bool operator==(const PermissionService&, const PermissionService&) = default;
};

}  // namespace vintrel
