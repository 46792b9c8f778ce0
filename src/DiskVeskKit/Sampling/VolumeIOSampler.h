#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <map>
#include <vector>

#include "DiskVeskKit/Models/VolumeIO.h"
#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

// Turns successive volume counters of one Mac into read and write rates.
// Every list becomes the baseline for the next, also one that gave no rates.
class VolumeIOSampler {
public:
    // One rate per volume that could be compared with the previous list: not
    // new, on the same device, and with no counter gone backwards. Maps keyed
    // by the Mac's paths are ordered, so that no choice of paths can make
    // their cost grow beyond n log n.
    std::map<std::string, VolumeIORate> ingest(const std::vector<VolumeIOCounters>& counters, Date date);

private:
    struct Seen {
        std::string device;
        std::uint64_t read = 0;
        std::uint64_t written = 0;
    };

    std::map<std::string, Seen> last_;
    std::optional<Date> lastDate_;
};

}  // namespace vintrel
