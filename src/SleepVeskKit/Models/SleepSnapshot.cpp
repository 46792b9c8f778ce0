#include "SleepVeskKit/Models/SleepSnapshot.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto sleepSnapshotFields = coding::fields(
    coding::member("report", &SleepSnapshot::report),
    coding::member("settings", &SleepSnapshot::settings),
    coding::member("diagnosis", &SleepSnapshot::diagnosis));

void to_json(Json& json, const SleepSnapshot& value) { coding::encodeFields(json, value, sleepSnapshotFields); }
void from_json(const Json& json, SleepSnapshot& value) { coding::decodeFields(json, value, sleepSnapshotFields); }

}  // namespace vintrel
