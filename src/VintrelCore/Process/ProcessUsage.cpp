/*
 * Maps the usage records to JSON and back. One constexpr table per type pairs each key with its
 * member, and the writer, the tree reader and the direct text reader all take their fields from
 * it, so a key changed there changes for all of them.
 */
#include "VintrelCore/Process/ProcessUsage.h"

#include "VintrelCore/Utilities/JsonDirect.h"

namespace vintrel {

// It must stay constexpr, because the direct reader below takes it as a template argument. The key
// strings are the wire format: renaming one breaks the exchange with a peer that still uses the
// old key.
constexpr auto processUsageFields = coding::fields(
    coding::member("pid", &ProcessUsage::pid),
    coding::member("name", &ProcessUsage::name),
    coding::member("generation", &ProcessUsage::generation),
    coding::member("ageNanoseconds", &ProcessUsage::ageNanoseconds),
    coding::member("cpuTimeNanoseconds", &ProcessUsage::cpuTimeNanoseconds),
    coding::member("memoryFootprintBytes", &ProcessUsage::memoryFootprintBytes),
    coding::member("diskBytesRead", &ProcessUsage::diskBytesRead),
    coding::member("diskBytesWritten", &ProcessUsage::diskBytesWritten));

void to_json(Json& json, const ProcessUsage& usage) { coding::encodeFields(json, usage, processUsageFields); }
void from_json(const Json& json, ProcessUsage& usage) { coding::decodeFields(json, usage, processUsageFields); }

constexpr auto processUsageSnapshotFields = coding::fields(
    coding::member("usages", &ProcessUsageSnapshot::usages),
    coding::member("unreadable", &ProcessUsageSnapshot::unreadable));

void to_json(Json& json, const ProcessUsageSnapshot& snapshot) {
    coding::encodeFields(json, snapshot, processUsageSnapshotFields);
}
void from_json(const Json& json, ProcessUsageSnapshot& snapshot) {
    coding::decodeFields(json, snapshot, processUsageSnapshotFields);
}

// A reply lists every process of a Mac, and the console reads one from each
// Mac every few seconds.
template <>
struct direct::Reader<ProcessUsage> : direct::Fields<ProcessUsage, processUsageFields> {};
// Specialised before the decode call below, since a specialisation must be declared before its
// first use would instantiate the general template.
template <>
struct direct::Reader<ProcessUsageSnapshot> : direct::Fields<ProcessUsageSnapshot, processUsageSnapshotFields> {};

template <>
ProcessUsageSnapshot decodeJson<ProcessUsageSnapshot>(std::string_view text) {
    return direct::decode<ProcessUsageSnapshot>(text);
}

}  // namespace vintrel
