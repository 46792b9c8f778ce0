#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "USBVeskKit/Models/USBModels.h"

// Reads the system profiler's Thunderbolt report in JSON into one port per
// receptacle of every Thunderbolt / USB4 bus.
namespace vintrel::ThunderboltParser {

// Absent when the text holds no readable report; an empty list for a machine
// without such a bus.
std::optional<std::vector<ThunderboltPort>> parse(std::string_view text);

}  // namespace vintrel::ThunderboltParser
