#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GPUVeskKit/Models/GPUSnapshot.h"

// Energy spent by counter channels over an interval, turned into watts.
namespace vintrel::EnergyMath {

enum class Component { cpu, gpu, neuralEngine };

struct Channel {
    std::string name;
    std::int64_t value = 0;
    std::string unit;
};

// "CPU Energy"; "GPU Energy" or "GPU"; any name starting "ANE". Others count for nothing.
std::optional<Component> component(std::string_view channelName);
// mJ, uJ or µJ, nJ and J (blanks and tabs around ignored); any other unit is absent.
std::optional<double> joules(std::int64_t value, std::string_view unit);
// Absent for an interval that is not positive or when no channel counts.
std::optional<PowerReading> reading(const std::vector<Channel>& channels, double interval);

}  // namespace vintrel::EnergyMath
