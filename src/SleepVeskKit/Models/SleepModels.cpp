#include "SleepVeskKit/Models/SleepModels.h"

#include <algorithm>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace SleepAssertionTypes {

bool isSystem(std::string_view type) { return std::find(system.begin(), system.end(), type) != system.end(); }

bool isDisplay(std::string_view type) { return std::find(display.begin(), display.end(), type) != display.end(); }

}  // namespace SleepAssertionTypes

std::int64_t AssertionReport::count(std::string_view name) const {
    const auto entry = std::find_if(systemStatus.begin(), systemStatus.end(), [name](const StatusEntry& e) { return e.name == name; });
    return entry == systemStatus.end() ? 0 : entry->count;
}

namespace {
std::optional<std::int64_t> valueOf(const std::map<std::string, std::int64_t>& values, const std::string& key) {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}
}  // namespace

std::optional<std::int64_t> PowerSettings::sleepMinutes() const { return valueOf(values, "sleep"); }

std::optional<std::int64_t> PowerSettings::displaySleepMinutes() const { return valueOf(values, "displaysleep"); }

// ---- JSON ----

constexpr auto sleepAssertionFields = coding::fields(
    coding::member("id", &SleepAssertion::id),
    coding::member("pid", &SleepAssertion::pid),
    coding::member("processName", &SleepAssertion::processName),
    coding::member("type", &SleepAssertion::type),
    coding::member("name", &SleepAssertion::name),
    coding::member("heldFor", &SleepAssertion::heldFor),
    coding::member("details", &SleepAssertion::details));

void to_json(Json& json, const SleepAssertion& value) { coding::encodeFields(json, value, sleepAssertionFields); }
void from_json(const Json& json, SleepAssertion& value) { coding::decodeFields(json, value, sleepAssertionFields); }

constexpr auto kernelAssertionFields = coding::fields(
    coding::member("id", &KernelAssertion::id),
    coding::member("description", &KernelAssertion::description),
    coding::member("owner", &KernelAssertion::owner));

void to_json(Json& json, const KernelAssertion& value) { coding::encodeFields(json, value, kernelAssertionFields); }
void from_json(const Json& json, KernelAssertion& value) { coding::decodeFields(json, value, kernelAssertionFields); }

constexpr auto assertionReportStatusEntryFields = coding::fields(
    coding::member("name", &AssertionReport::StatusEntry::name),
    coding::member("count", &AssertionReport::StatusEntry::count));

void to_json(Json& json, const AssertionReport::StatusEntry& value) {
    coding::encodeFields(json, value, assertionReportStatusEntryFields);
}
void from_json(const Json& json, AssertionReport::StatusEntry& value) {
    coding::decodeFields(json, value, assertionReportStatusEntryFields);
}

constexpr auto assertionReportFields = coding::fields(
    coding::member("systemStatus", &AssertionReport::systemStatus),
    coding::member("assertions", &AssertionReport::assertions),
    coding::member("kernelAssertions", &AssertionReport::kernelAssertions));

void to_json(Json& json, const AssertionReport& value) { coding::encodeFields(json, value, assertionReportFields); }
void from_json(const Json& json, AssertionReport& value) { coding::decodeFields(json, value, assertionReportFields); }

constexpr auto powerSettingsFields = coding::fields(
    coding::member("values", &PowerSettings::values),
    coding::member("preventedBy", &PowerSettings::preventedBy));

void to_json(Json& json, const PowerSettings& value) { coding::encodeFields(json, value, powerSettingsFields); }
void from_json(const Json& json, PowerSettings& value) { coding::decodeFields(json, value, powerSettingsFields); }

}  // namespace vintrel
