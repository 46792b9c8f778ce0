/*
 * Encodes the workspace grant for an approval and turns a completed join into a paired Mac. The
 * checks in joinedMac end with the claim's signature, and the first one that fails gives nothing.
 */
#include "RemoteConsoleKit/Account/MacJoinApproval.h"

#include "RemoteConsoleKit/Account/WorkspaceCredentials.h"
#include "RemoteCrypto/MacClaim.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::string MacJoinApproval::grant(const WorkspaceCredentials& credentials) {
    return encodeJson(credentials.grant());
}

std::optional<PairedMac> MacJoinApproval::joinedMac(const CloudMacJoin& join, std::string_view workspaceID,
                                                    Date pairedAt) {
    if (join.status != "joined") return std::nullopt;
    const auto key = join.key();
    if (!key) return std::nullopt;
    // The claim must name the join's key as the same text, not merely the
    // same bytes.
    if (!join.claim || join.claim->macKey != join.macKey) return std::nullopt;
    auto signature = base64::decode(join.claim->signature);
    if (!signature) return std::nullopt;
    // Built with the caller's workspace id, not one taken from the join, so a claim signed for
    // another workspace does not pass.
    const MacClaim claim{*key, std::string(workspaceID), join.claim->time, std::move(*signature)};
    if (!claim.isValid()) return std::nullopt;
    // The join's name serves as both identity and service name.
    return PairedMac{PublicIdentity{*key, join.name}, join.name, pairedAt, std::nullopt, std::nullopt,
                     std::string(workspaceID)};
}

}  // namespace vintrel
