#pragma once

#include <optional>
#include <string_view>

#include "SleepVeskKit/Models/SleepHistory.h"
#include "SleepVeskKit/Models/SleepModels.h"

// Readers of logind's answers as the bus tool prints them in JSON
// ("busctl --json=short"), for the sleep reader on Linux.
namespace vintrel::LogindParsers {

// The inhibitor list (a(ssssuu): what, who, why, mode, uid, pid) as an
// assertion report: a blocking "sleep" inhibitor prevents system sleep, a
// blocking "idle" one idle sleep; delay inhibitors and the others are listed
// but block nothing. Absent when the text is not such a reply.
std::optional<AssertionReport> inhibitors(std::string_view text);

// IdleAction and IdleActionUSec (two replies, one per line) as the "sleep"
// setting in minutes, 0 when idling never suspends. Absent when unreadable.
std::optional<PowerSettings> idleSettings(std::string_view text);

// systemd-sleep's journal entries ("journalctl --output=json", one object a
// line) as sleep and wake events, the newest `limit` kept in log order. The
// journal records no scheduled wakes.
SleepHistory journalSleepLog(std::string_view text, std::int64_t limit);

}  // namespace vintrel::LogindParsers
