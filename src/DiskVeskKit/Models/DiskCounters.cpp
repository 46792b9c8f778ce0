#include "DiskVeskKit/Models/DiskCounters.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto diskCountersFields = coding::fields(
    coding::member("pid", &DiskCounters::pid),
    coding::member("name", &DiskCounters::name),
    coding::member("bytesRead", &DiskCounters::bytesRead),
    coding::member("bytesWritten", &DiskCounters::bytesWritten),
    coding::member("generation", &DiskCounters::generation),
    coding::member("ageNanoseconds", &DiskCounters::ageNanoseconds));

void to_json(Json& json, const DiskCounters& counters) { coding::encodeFields(json, counters, diskCountersFields); }
void from_json(const Json& json, DiskCounters& counters) { coding::decodeFields(json, counters, diskCountersFields); }

constexpr auto diskReadResultFields = coding::fields(
    coding::member("counters", &DiskReadResult::counters),
    coding::member("unreadable", &DiskReadResult::unreadable));

void to_json(Json& json, const DiskReadResult& result) { coding::encodeFields(json, result, diskReadResultFields); }
void from_json(const Json& json, DiskReadResult& result) { coding::decodeFields(json, result, diskReadResultFields); }

}  // namespace vintrel
