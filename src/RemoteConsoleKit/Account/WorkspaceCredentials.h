#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RemoteCrypto/Crypto.h"
#include "RemoteCrypto/Identity.h"
#include "RemoteCrypto/RevocationList.h"
#include "RemoteCrypto/WorkspaceChain.h"
#include "RemoteCrypto/WorkspaceGrant.h"
#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

// What a signed-in console needs to act as a member of its account's
// workspace: the workspace's keys, the device identity it presents to Macs
// and the certificates that vouch for that identity. Made from the account
// state whenever needed and never stored.
struct WorkspaceCredentials {
    std::string workspaceID;
    Bytes workspaceKey;                      // raw Ed25519 public key
    crypto::SecretBytes workspacePrivateKey;  // raw Ed25519 private key
    std::string accountName;                 // the account's e-mail address
    DeviceIdentity identity;
    WorkspaceChain chain;

    // What a Mac receives when its request to join is approved.
    WorkspaceGrant grant() const;

    // The next signed list: the previous one's keys (if any) followed by
    // `adding`, one sequence higher (1 without a previous list). Signing
    // errors pass on.
    RevocationList revocations(const std::optional<RevocationList>& after, const std::vector<Bytes>& adding) const;

    friend bool operator==(const WorkspaceCredentials&, const WorkspaceCredentials&) = default;
};

}  // namespace vintrel
