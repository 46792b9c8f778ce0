#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "RemoteConsoleKit/Account/CloudMacJoin.h"
#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

struct WorkspaceCredentials;

// The console's side of a Mac joining the workspace through the account.
namespace MacJoinApproval {

// The grant an approval carries, as JSON text.
std::string grant(const WorkspaceCredentials& credentials);

// The paired Mac a completed join makes: only when the join is "joined", its
// key is 32 bytes, and it carries the same key's valid claim into this
// workspace. Nothing otherwise.
std::optional<PairedMac> joinedMac(const CloudMacJoin& join, std::string_view workspaceID, Date pairedAt);

}  // namespace MacJoinApproval

}  // namespace vintrel
