#include "NetVeskKit/Models/PingOutcome.h"

#include <array>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

const std::string& PingOutcome::host() const {
    if (const auto* r = resultValue()) return r->host;
    if (const auto* s = skippedValue()) return s->host;
    return failedValue()->host;
}

constexpr auto pingResultFields = coding::fields(
    coding::member("host", &PingResult::host),
    coding::member("transmitted", &PingResult::transmitted),
    coding::member("received", &PingResult::received),
    coding::member("lossPercent", &PingResult::lossPercent),
    coding::member("minMilliseconds", &PingResult::minMilliseconds),
    coding::member("averageMilliseconds", &PingResult::averageMilliseconds),
    coding::member("maxMilliseconds", &PingResult::maxMilliseconds));

void to_json(Json& json, const PingResult& value) { coding::encodeFields(json, value, pingResultFields); }
void from_json(const Json& json, PingResult& value) { coding::decodeFields(json, value, pingResultFields); }

namespace {
constexpr std::array<std::string_view, 3> outcomeCases = {"result", "skipped", "failed"};

Json notRunPayload(const PingOutcome::NotRun& notRun) {
    Json payload = Json::object();
    coding::put(payload, "host", notRun.host);
    coding::put(payload, "reason", notRun.reason);
    return payload;
}
}  // namespace

void to_json(Json& json, const PingOutcome& value) {
    if (const auto* r = value.resultValue()) {
        Json payload = Json::object();
        coding::put(payload, "_0", *r);
        json = coding::keyed("result", std::move(payload));
    } else if (const auto* s = value.skippedValue()) {
        json = coding::keyed("skipped", notRunPayload(*s));
    } else {
        json = coding::keyed("failed", notRunPayload(*value.failedValue()));
    }
}

void from_json(const Json& json, PingOutcome& value) {
    const auto found = coding::keyedCase(json, outcomeCases);
    try {
        if (found.name == "result") {
            value = PingOutcome::result(coding::required<PingResult>(found.payload, "_0"));
            return;
        }
        auto host = coding::required<std::string>(found.payload, "host");
        auto reason = coding::required<std::string>(found.payload, "reason");
        value = found.name == "skipped" ? PingOutcome::skipped(std::move(host), std::move(reason))
                                        : PingOutcome::failed(std::move(host), std::move(reason));
    } catch (const DecodingError& error) {
        coding::rethrowAt(error, found.name);
    }
}

constexpr auto networkChecksFields = coding::fields(
    coding::member("gateway", &NetworkChecks::gateway),
    coding::member("dnsServers", &NetworkChecks::dnsServers));

void to_json(Json& json, const NetworkChecks& value) { coding::encodeFields(json, value, networkChecksFields); }
void from_json(const Json& json, NetworkChecks& value) { coding::decodeFields(json, value, networkChecksFields); }

}  // namespace vintrel
