#include "DiskVeskKit/Models/DiskActivity.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::uint64_t DiskActivity::totalSinceOpened() const { return saturatingAdd(readSinceOpened, writtenSinceOpened); }

constexpr auto diskActivityFields = coding::fields(
    coding::member("pid", &DiskActivity::pid),
    coding::member("name", &DiskActivity::name),
    coding::member("readBytesPerSecond", &DiskActivity::readBytesPerSecond),
    coding::member("writeBytesPerSecond", &DiskActivity::writeBytesPerSecond),
    coding::member("readSinceOpened", &DiskActivity::readSinceOpened),
    coding::member("writtenSinceOpened", &DiskActivity::writtenSinceOpened));

void to_json(Json& json, const DiskActivity& activity) { coding::encodeFields(json, activity, diskActivityFields); }
void from_json(const Json& json, DiskActivity& activity) { coding::decodeFields(json, activity, diskActivityFields); }

}  // namespace vintrel
