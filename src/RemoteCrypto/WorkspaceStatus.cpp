#include "RemoteCrypto/WorkspaceStatus.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto workspaceStatusFields = coding::fields(
    coding::member("workspaceID", &WorkspaceStatus::workspaceID),
    coding::member("revocationSequence", &WorkspaceStatus::revocationSequence),
    coding::member("claim", &WorkspaceStatus::claim),
    coding::member("viaWorkspace", &WorkspaceStatus::viaWorkspace));

void to_json(Json& json, const WorkspaceStatus& value) { coding::encodeFields(json, value, workspaceStatusFields); }
void from_json(const Json& json, WorkspaceStatus& value) { coding::decodeFields(json, value, workspaceStatusFields); }

}  // namespace vintrel
