#include "ProcessVeskKit/Termination/TerminationCapability.h"

#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

std::string label(TerminationCapability capability) {
    switch (capability) {
    case TerminationCapability::canTerminate: return "Can terminate";
    case TerminationCapability::permissionRequired: return "Permission required";
    case TerminationCapability::protected_: break;
    }
    return "Protected/system process";
}

TerminationCapability PermissionService::capability(std::int64_t pid, const std::optional<std::string>& user) const {
    if (pid < 2 || pid == ownPID) return TerminationCapability::protected_;
    if (!user) return TerminationCapability::canTerminate;
    // Canonically equivalent spellings of a name are the same user.
    if (*user == currentUser || text::nfc(*user) == text::nfc(currentUser)) return TerminationCapability::canTerminate;
    if (*user == "root") return TerminationCapability::protected_;
    return TerminationCapability::permissionRequired;
}

TerminationCapability PermissionService::capability(std::int64_t pid, std::int64_t uid, const std::optional<std::string>& user) const {
    if (!currentUID) return capability(pid, user);
    if (pid < 2 || pid == ownPID) return TerminationCapability::protected_;
    if (uid == *currentUID) return TerminationCapability::canTerminate;
    if (uid == 0) return TerminationCapability::protected_;
    return TerminationCapability::permissionRequired;
}

}  // namespace vintrel
