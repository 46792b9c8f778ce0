#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "NetVeskKit/Models/PingOutcome.h"
#include "NetVeskKit/Models/WiFiInfo.h"

namespace vintrel {

// The system profiler's Wi-Fi report ("SPAirPortDataType -json").
namespace WiFiParser {
// Absent when the report does not read or lists no such interface; an
// interface that is not connected gives a record with only isConnected false.
std::optional<WiFiInfo> parse(std::string_view text, std::string_view interface);
// "spairport_security_mode_wpa2_personal" to "WPA2 Personal".
std::string humanizeSecurity(std::string_view mode);
}  // namespace WiFiParser

// The summary at the end of a ping run.
namespace PingParser {
std::optional<PingResult> parse(std::string_view text, const std::string& host);
}

}  // namespace vintrel
