#include "DiskVeskKit/Sampling/VolumeIOSampler.h"

namespace vintrel {

std::map<std::string, VolumeIORate> VolumeIOSampler::ingest(const std::vector<VolumeIOCounters>& counters, Date date) {
    std::map<std::string, VolumeIORate> rates;
    if (lastDate_ && date > *lastDate_) {
        const double seconds = date.since(*lastDate_);
        for (const auto& c : counters) {
            const auto seen = last_.find(c.path);
            if (seen == last_.end() || seen->second.device != c.device) continue;  // new, or remounted on another device
            if (c.bytesRead < seen->second.read || c.bytesWritten < seen->second.written) continue;
            rates.insert_or_assign(c.path, VolumeIORate{c.path, c.device, static_cast<double>(c.bytesRead - seen->second.read) / seconds,
                                                        static_cast<double>(c.bytesWritten - seen->second.written) / seconds});
        }
    }

    std::map<std::string, Seen> baseline;
    for (const auto& c : counters) baseline.try_emplace(c.path, Seen{c.device, c.bytesRead, c.bytesWritten});  // the first of a path wins
    last_ = std::move(baseline);
    lastDate_ = date;
    return rates;
}

}  // namespace vintrel
