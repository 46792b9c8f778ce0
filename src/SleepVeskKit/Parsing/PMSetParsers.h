#pragma once

#include <cstdint>
#include <string_view>

#include "SleepVeskKit/Models/SleepHistory.h"
#include "SleepVeskKit/Models/SleepModels.h"

// Readers of the power-management tool's listings. None of them fails: lines
// they do not recognise are skipped.
namespace vintrel {

namespace AssertionParser {
// "pmset -g assertions": system-wide counters, process assertions with their
// indented detail lines, and the kernel's own assertions.
AssertionReport parse(std::string_view text);
}  // namespace AssertionParser

namespace PowerSettingsParser {
// "pmset -g": numeric settings and, where a process overrides one, the names
// listed after "prevented by".
PowerSettings parse(std::string_view text);
}  // namespace PowerSettingsParser

namespace SleepLogParser {
// "pmset -g log": every sleep, wake and dark-wake event (the newest `limit`
// are kept, in log order) and the requests of the latest "Wake Requests" entry.
SleepHistory parse(std::string_view text, std::int64_t limit);
}  // namespace SleepLogParser

}  // namespace vintrel
