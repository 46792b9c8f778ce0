#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Parsers of the kernel's process files under /proc (read through
// systemFiles::read). The parsers take the file's text and never fail: a text they cannot
// read gives an absent result.
namespace vintrel::procfs {

// The fields of /proc/<pid>/stat the readers use. Times are in clock ticks
// (sysconf(_SC_CLK_TCK)); `startTicks` counts from boot.
struct PidStat {
    std::string name;  // the command name the kernel keeps (at most 15 bytes)
    char state = '?';  // R, S, D, Z (zombie), X (dead), …
    std::int64_t ppid = 0;
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    std::uint64_t startTicks = 0;

    bool hasExited() const { return state == 'Z' || state == 'X' || state == 'x'; }
    friend bool operator==(const PidStat&, const PidStat&) = default;
};

// The name sits in parentheses and may itself hold blanks and ")", so the
// fields after it are found from the last ")".
std::optional<PidStat> parsePidStat(std::string_view text);

// "btime" of /proc/stat: the boot time in whole seconds since 1970.
std::optional<std::int64_t> parseBootTime(std::string_view procStat);

// /proc/<pid>/statm, in pages: resident and shared (file-backed) resident.
struct PidStatm {
    std::uint64_t residentPages = 0;
    std::uint64_t sharedPages = 0;
    friend bool operator==(const PidStatm&, const PidStatm&) = default;
};
std::optional<PidStatm> parsePidStatm(std::string_view text);

// A "key: number [unit]" file (/proc/meminfo, /proc/<pid>/io): the number of
// each key asked for, in the order asked, absent where the key is missing or
// its value is not a whole number.
std::vector<std::optional<std::uint64_t>> keyedNumbers(std::string_view text, std::span<const std::string_view> keys);

// Pids are 32 bits wide in the kernel; a request can carry any number.
bool isKernelPID(std::int64_t pid);

// <procRoot>/<pid>/stat read and parsed; absent for a pid the kernel cannot
// have or a file that cannot be read or parsed.
std::optional<PidStat> readPidStat(const std::filesystem::path& procRoot, std::int64_t pid);

// The boot time of <procRoot>/stat. That file grows with the number of CPUs
// and interrupts, and "btime" comes after all of them, so it is read whole.
std::optional<std::int64_t> readBootTime(const std::filesystem::path& procRoot);

// The numeric entries of a /proc folder in ascending order.
std::vector<std::int64_t> listPIDs(const std::filesystem::path& procRoot);

// A whole decimal number, no sign, no blanks.
std::optional<std::uint64_t> unsignedNumber(std::string_view text);
std::optional<std::int64_t> signedNumber(std::string_view text);

}  // namespace vintrel::procfs
