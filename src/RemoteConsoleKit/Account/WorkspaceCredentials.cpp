#include "RemoteConsoleKit/Account/WorkspaceCredentials.h"

#include <limits>
#include <stdexcept>

namespace vintrel {

WorkspaceGrant WorkspaceCredentials::grant() const {
    return WorkspaceGrant{.workspaceID = workspaceID, .workspaceKey = workspaceKey, .name = accountName, .chain = chain};
}

RevocationList WorkspaceCredentials::revocations(const std::optional<RevocationList>& after,
                                                 const std::vector<Bytes>& adding) const {
    std::int64_t sequence = 1;
    std::vector<Bytes> keys;
    if (after) {
        // A list from outside may carry any number; none can follow the largest.
        if (after->sequence == std::numeric_limits<std::int64_t>::max()) {
            throw std::overflow_error("The revocation list has reached its last sequence number.");
        }
        sequence = after->sequence + 1;
        keys = after->revokedKeys;
    }
    keys.insert(keys.end(), adding.begin(), adding.end());
    return RevocationList::issue(workspaceID, sequence, std::move(keys), workspacePrivateKey.bytes());
}

}  // namespace vintrel
