#include "SleepVeskKit/Models/SleepHistory.h"

#include <algorithm>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel {

SleepEvent SleepEvent::make(Date date, Kind kind, std::optional<std::string> reason, std::optional<std::string> powerSource,
                            std::string raw, std::size_t index) {
    // Whole seconds since 1970, toward zero; a far-off date from a bad log
    // line saturates instead of overflowing.
    const auto seconds = saturatingCast<std::int64_t>(date.unixTime());
    std::string id = decimalText(seconds) + "-" + std::string(rawValue(kind)) + "-" + decimalText(static_cast<std::uint64_t>(index));
    return SleepEvent{std::move(id), date, kind, std::move(reason), std::move(powerSource), std::move(raw)};
}

WakeRequest WakeRequest::make(std::string process, std::string request, std::optional<Date> wakeAt, std::string info,
                              std::size_t index) {
    std::string id = decimalText(static_cast<std::uint64_t>(index)) + "-" + process + "-" + request;
    return WakeRequest{std::move(id), std::move(process), std::move(request), wakeAt, std::move(info)};
}

std::size_t SleepHistory::count(SleepEvent::Kind kind) const {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [kind](const SleepEvent& e) { return e.kind == kind; }));
}

// ---- JSON ----

constexpr auto sleepEventFields = coding::fields(
    coding::member("id", &SleepEvent::id),
    coding::member("date", &SleepEvent::date),
    coding::member("kind", &SleepEvent::kind),
    coding::member("reason", &SleepEvent::reason),
    coding::member("powerSource", &SleepEvent::powerSource),
    coding::member("raw", &SleepEvent::raw));

void to_json(Json& json, const SleepEvent& value) { coding::encodeFields(json, value, sleepEventFields); }
void from_json(const Json& json, SleepEvent& value) { coding::decodeFields(json, value, sleepEventFields); }

constexpr auto wakeRequestFields = coding::fields(
    coding::member("id", &WakeRequest::id),
    coding::member("process", &WakeRequest::process),
    coding::member("request", &WakeRequest::request),
    coding::member("wakeAt", &WakeRequest::wakeAt),
    coding::member("info", &WakeRequest::info));

void to_json(Json& json, const WakeRequest& value) { coding::encodeFields(json, value, wakeRequestFields); }
void from_json(const Json& json, WakeRequest& value) { coding::decodeFields(json, value, wakeRequestFields); }

constexpr auto sleepHistoryFields = coding::fields(
    coding::member("events", &SleepHistory::events),
    coding::member("wakeRequests", &SleepHistory::wakeRequests),
    coding::member("wakeRequestsRecordedAt", &SleepHistory::wakeRequestsRecordedAt));

void to_json(Json& json, const SleepHistory& value) { coding::encodeFields(json, value, sleepHistoryFields); }
void from_json(const Json& json, SleepHistory& value) { coding::decodeFields(json, value, sleepHistoryFields); }

}  // namespace vintrel
