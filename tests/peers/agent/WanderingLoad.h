#pragma once

#include <array>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vintrel::testing {

// A Mac's processor load that wanders around a level, each core a little
// apart, served as its agent's "cpu.snapshot": cumulative ticks per core that
// grow with the load, so the console's rates move from one reading to the
// next. Macs of different `index` wander out of step.
class WanderingLoad {
public:
    WanderingLoad(int cores, double level, int index);

    // The snapshot `seconds` after the start, the ticks grown since the last.
    nlohmann::json advance(double seconds);

private:
    double level_;
    int index_;
    double last_ = 0;
    // Cumulative ticks per core: user, system, idle.
    std::vector<std::array<double, 3>> ticks_;
};

}  // namespace vintrel::testing
