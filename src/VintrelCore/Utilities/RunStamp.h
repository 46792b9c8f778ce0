#pragma once

#include <cstdint>

namespace vintrel {

// A number no earlier call in this run returned, on any thread, and never 0:
// stamps that tell one list, history or session from every other, so a
// reader that saw one before knows it again without comparing contents.
std::uint64_t nextRunStamp();

}  // namespace vintrel
