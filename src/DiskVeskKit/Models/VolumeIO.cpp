#include "DiskVeskKit/Models/VolumeIO.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

constexpr auto volumeIOCountersFields = coding::fields(
    coding::member("path", &VolumeIOCounters::path),
    coding::member("device", &VolumeIOCounters::device),
    coding::member("bytesRead", &VolumeIOCounters::bytesRead),
    coding::member("bytesWritten", &VolumeIOCounters::bytesWritten));

void to_json(Json& json, const VolumeIOCounters& counters) {
    coding::encodeFields(json, counters, volumeIOCountersFields);
}
void from_json(const Json& json, VolumeIOCounters& counters) {
    coding::decodeFields(json, counters, volumeIOCountersFields);
}

constexpr auto volumeIORateFields = coding::fields(
    coding::member("path", &VolumeIORate::path),
    coding::member("device", &VolumeIORate::device),
    coding::member("readBytesPerSecond", &VolumeIORate::readBytesPerSecond),
    coding::member("writeBytesPerSecond", &VolumeIORate::writeBytesPerSecond));

void to_json(Json& json, const VolumeIORate& rate) { coding::encodeFields(json, rate, volumeIORateFields); }
void from_json(const Json& json, VolumeIORate& rate) { coding::decodeFields(json, rate, volumeIORateFields); }

}  // namespace vintrel
