#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "GPUVeskKit/Sampling/PowerSampling.h"

namespace vintrel {

// CPU and integrated-GPU power on Linux from the RAPL energy counters under
// the powercap class (microjoules that wrap at each zone's range). The CPU is
// the package's "core" zone when it has one, else the whole package; the GPU
// is the "uncore" zone. May be sampled from any thread.
class RaplPowerSampler : public PowerSampling {
public:
    static constexpr const char* defaultRoot = "/sys/class/powercap";

    // `now` gives seconds on a clock that does not jump (the steady clock by default).
    explicit RaplPowerSampler(std::string root = defaultRoot, std::function<double()> now = {});

    std::optional<std::string> unavailableReason() const override { return reason_; }
    std::optional<PowerReading> sample() override;

    static constexpr const char* noCountersText = "This machine has no RAPL energy counters, so its power draw cannot be read.";
    static constexpr const char* needsRootText =
        "This machine's energy counters can only be read with administrator rights.";
    static constexpr const char* unreadableText = "This machine's energy counters could not be read.";

private:
    struct Zone {
        std::string channel;  // "CPU Energy" or "GPU Energy"
        std::string energyPath;
        std::uint64_t range = 0;  // the counter wraps after this many microjoules
    };
    struct Baseline {
        std::vector<std::uint64_t> energies;
        double time = 0;
    };

    std::optional<std::vector<std::uint64_t>> readEnergies() const;

    std::function<double()> now_;
    std::vector<Zone> zones_;
    std::optional<std::string> reason_;
    std::mutex lock_;
    std::optional<Baseline> last_;
};

}  // namespace vintrel
