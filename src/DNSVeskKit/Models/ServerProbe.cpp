#include "DNSVeskKit/Models/ServerProbe.h"

#include <array>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {
constexpr std::array<std::string_view, 3> outcomeCases = {"answered", "timedOut", "unavailable"};
}  // namespace

void to_json(Json& json, const ServerProbe::Outcome& value) {
    if (const auto* answered = value.answeredValue()) {
        Json payload = Json::object();
        coding::put(payload, "queryMilliseconds", answered->queryMilliseconds);
        coding::put(payload, "status", answered->status);
        coding::put(payload, "answers", answered->answers);
        json = coding::keyed("answered", std::move(payload));
    } else if (const auto* reason = value.unavailableReason()) {
        Json payload = Json::object();
        coding::put(payload, "_0", *reason);
        json = coding::keyed("unavailable", std::move(payload));
    } else {
        json = coding::keyed("timedOut");
    }
}

void from_json(const Json& json, ServerProbe::Outcome& value) {
    const auto found = coding::keyedCase(json, outcomeCases);
    try {
        if (found.name == "answered") {
            value = ServerProbe::Outcome::answered(coding::optional<std::int64_t>(found.payload, "queryMilliseconds"),
                                                   coding::required<std::string>(found.payload, "status"),
                                                   coding::required<std::int64_t>(found.payload, "answers"));
        } else if (found.name == "unavailable") {
            value = ServerProbe::Outcome::unavailable(coding::required<std::string>(found.payload, "_0"));
        } else {
            value = ServerProbe::Outcome::timedOut();
        }
    } catch (const DecodingError& error) {
        coding::rethrowAt(error, found.name);
    }
}

constexpr auto serverProbeFields = coding::fields(
    coding::member("server", &ServerProbe::server),
    coding::member("outcome", &ServerProbe::outcome));

void to_json(Json& json, const ServerProbe& value) { coding::encodeFields(json, value, serverProbeFields); }
void from_json(const Json& json, ServerProbe& value) { coding::decodeFields(json, value, serverProbeFields); }

constexpr auto systemLookupFields = coding::fields(
    coding::member("name", &SystemLookup::name),
    coding::member("addresses", &SystemLookup::addresses),
    coding::member("elapsedMilliseconds", &SystemLookup::elapsedMilliseconds));

void to_json(Json& json, const SystemLookup& value) { coding::encodeFields(json, value, systemLookupFields); }
void from_json(const Json& json, SystemLookup& value) { coding::decodeFields(json, value, systemLookupFields); }

}  // namespace vintrel
