#include "DiskVeskKit/Models/VolumeCapacity.h"

#include <algorithm>

#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

std::int64_t VolumeCapacity::availableBytes() const {
    const std::int64_t reported = availableForImportantUsageBytes.value_or(strictlyFreeBytes);
    return std::min(totalBytes, std::max(reported, strictlyFreeBytes));
}

std::int64_t VolumeCapacity::purgeableBytes() const {
    return std::max<std::int64_t>(0, saturatingSubtract(availableBytes(), strictlyFreeBytes));
}

std::int64_t VolumeCapacity::usedBytes() const { return std::max<std::int64_t>(0, saturatingSubtract(totalBytes, availableBytes())); }

double VolumeCapacity::usedFraction() const {
    if (totalBytes <= 0) return 0;
    return static_cast<double>(usedBytes()) / static_cast<double>(totalBytes);
}

bool VolumeCapacity::isLowOnSpace() const {
    if (totalBytes <= 0) return false;
    return static_cast<double>(totalBytes) * 0.1 > static_cast<double>(availableBytes());
}

GaugeReading VolumeCapacity::gaugeReading() const {
    return GaugeReading(usedFraction(), ByteCountText::storage(availableBytes()) + " free", isLowOnSpace());
}

std::optional<std::string> VolumeCapacity::kindLabel() const {
    if (isRoot) return "Startup disk";
    if (isRemovable == true) return "Removable";
    if (isInternal == false) return "External";
    return std::nullopt;
}

std::vector<VolumeCapacity> VolumeCapacity::ordered(std::vector<VolumeCapacity> volumes) {
    struct Keyed {
        std::string nameKey;  // lower-cased, then composed: canonically equal names tie
        VolumeCapacity volume;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(volumes.size());
    for (auto& volume : volumes) {
        std::string key = text::nfc(text::lowercased(volume.name));
        keyed.push_back({std::move(key), std::move(volume)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.volume.isRoot != b.volume.isRoot) return a.volume.isRoot;
        const bool internalA = a.volume.isInternal == true;
        const bool internalB = b.volume.isInternal == true;
        if (internalA != internalB) return internalA;
        return text::compareScalars(a.nameKey, b.nameKey) < 0;
    });
    volumes.clear();
    for (auto& item : keyed) volumes.push_back(std::move(item.volume));
    return volumes;
}

constexpr auto volumeCapacityFields = coding::fields(
    coding::member("name", &VolumeCapacity::name),
    coding::member("path", &VolumeCapacity::path),
    coding::member("totalBytes", &VolumeCapacity::totalBytes),
    coding::member("strictlyFreeBytes", &VolumeCapacity::strictlyFreeBytes),
    coding::member("availableForImportantUsageBytes", &VolumeCapacity::availableForImportantUsageBytes),
    coding::member("isRoot", &VolumeCapacity::isRoot),
    coding::member("isInternal", &VolumeCapacity::isInternal),
    coding::member("isRemovable", &VolumeCapacity::isRemovable));

void to_json(Json& json, const VolumeCapacity& volume) { coding::encodeFields(json, volume, volumeCapacityFields); }
void from_json(const Json& json, VolumeCapacity& volume) { coding::decodeFields(json, volume, volumeCapacityFields); }

}  // namespace vintrel
