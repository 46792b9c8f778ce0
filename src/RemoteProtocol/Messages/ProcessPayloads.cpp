#include "RemoteProtocol/Messages/ProcessPayloads.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto processRequestFields = coding::fields(coding::member("process", &ProcessRequest::process));

void to_json(Json& json, const ProcessRequest& value) { coding::encodeFields(json, value, processRequestFields); }
void from_json(const Json& json, ProcessRequest& value) { coding::decodeFields(json, value, processRequestFields); }

constexpr auto processOriginReportFields = coding::fields(
    coding::member("origin", &ProcessOriginReport::origin),
    coding::member("advice", &ProcessOriginReport::advice));

void to_json(Json& json, const ProcessOriginReport& value) {
    coding::encodeFields(json, value, processOriginReportFields);
}
void from_json(const Json& json, ProcessOriginReport& value) {
    coding::decodeFields(json, value, processOriginReportFields);
}

constexpr auto quitProcessRequestFields = coding::fields(
    coding::member("process", &QuitProcessRequest::process),
    coding::member("force", &QuitProcessRequest::force));

void to_json(Json& json, const QuitProcessRequest& value) {
    coding::encodeFields(json, value, quitProcessRequestFields);
}
void from_json(const Json& json, QuitProcessRequest& value) {
    coding::decodeFields(json, value, quitProcessRequestFields);
}

constexpr auto actionResultFields = coding::fields(coding::member("result", &ActionResult::result));

void to_json(Json& json, const ActionResult& value) { coding::encodeFields(json, value, actionResultFields); }
void from_json(const Json& json, ActionResult& value) { coding::decodeFields(json, value, actionResultFields); }

}  // namespace vintrel
