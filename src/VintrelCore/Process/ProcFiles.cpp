/*
 * Reads process and kernel figures from a proc tree whose root the caller names. The parse
 * functions work on text alone and hold no state; the read functions build the path, load the file
 * up to a size limit and pass the text on. A number has to fill its whole field, so damaged text
 * gives an absent result and not a partly right one. A process can end between listPIDs and
 * readPidStat, so an absent result there is ordinary.
 */
#include "VintrelCore/Process/ProcFiles.h"

#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "VintrelCore/System/SystemFiles.h"

namespace vintrel::procfs {

namespace {

// Runs of blanks count as one separator, so no field is empty. The views point into text, which
// has to outlive them.
std::vector<std::string_view> blankSeparated(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
        const auto start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

template <class T>
std::optional<T> procWholeNumber(std::string_view text) {
    T value = 0;
    const auto* end = text.data() + text.size();
    // from_chars accepts no leading blank or plus sign and reports overflow through ec. The ptr
    // test refuses a number with a tail, such as "12kB".
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint64_t> unsignedNumber(std::string_view text) { return procWholeNumber<std::uint64_t>(text); }

std::optional<std::int64_t> signedNumber(std::string_view text) { return procWholeNumber<std::int64_t>(text); }

std::optional<PidStat> parsePidStat(std::string_view text) {
    const auto open = text.find('(');
    // The name may hold blanks and parentheses itself, so it runs from the first "(" to the last
    // ")": "7 (a) b) S 1" has the name "a) b". Splitting the whole line at blanks would shift the
    // later fields.
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    const auto fields = blankSeparated(text.substr(close + 1));
    // Field 3 of the file (the state) is index 0 here.
    constexpr std::size_t stateIndex = 0, ppidIndex = 1, userIndex = 11, systemIndex = 12, startIndex = 19;
    // startIndex is the highest index used, so this one size test covers the reads below. The
    // start time is field 22 of the file, hence index 22 - 3 = 19.
    if (fields.size() <= startIndex || fields[stateIndex].size() != 1) return std::nullopt;
    const auto ppid = signedNumber(fields[ppidIndex]);
    const auto user = unsignedNumber(fields[userIndex]);
    const auto system = unsignedNumber(fields[systemIndex]);
    const auto start = unsignedNumber(fields[startIndex]);
    if (!ppid || !user || !system || !start) return std::nullopt;
    return PidStat{std::string(text.substr(open + 1, close - open - 1)), fields[stateIndex][0], *ppid, *user, *system, *start};
}

std::optional<std::int64_t> parseBootTime(std::string_view procStat) {
    std::size_t lineStart = 0;
    while (lineStart < procStat.size()) {
        auto lineEnd = procStat.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = procStat.size();
        const auto fields = blankSeparated(procStat.substr(lineStart, lineEnd - lineStart));
        // The first "btime" line decides, even when its number cannot be read.
        if (fields.size() == 2 && fields[0] == "btime") return signedNumber(fields[1]);
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}

std::optional<PidStatm> parsePidStatm(std::string_view text) {
    const auto fields = blankSeparated(text);
    if (fields.size() < 3) return std::nullopt;
    // Field 0, the total size, is not used. The kernel counts these figures in pages, so they need
    // the page size to become bytes.
    const auto resident = unsignedNumber(fields[1]);
    const auto shared = unsignedNumber(fields[2]);
    if (!resident || !shared) return std::nullopt;
    return PidStatm{*resident, *shared};
}

// Slot i of the result belongs to keys[i] and stays absent when no line fits. A key has to equal
// the text before the colon, including case, and a unit is ignored: "VmRSS: 1234 kB" gives 1234.
std::vector<std::optional<std::uint64_t>> keyedNumbers(std::string_view text, std::span<const std::string_view> keys) {
    std::vector<std::optional<std::uint64_t>> out(keys.size());
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        auto lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const auto line = text.substr(lineStart, lineEnd - lineStart);
        // The start moves on here, ahead of the continue statements below, which would otherwise
        // read the same line for ever.
        lineStart = lineEnd + 1;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto found = std::find(keys.begin(), keys.end(), line.substr(0, colon));
        if (found == keys.end()) continue;
        const auto value = blankSeparated(line.substr(colon + 1));
        if (value.empty()) continue;
        auto& slot = out[static_cast<std::size_t>(found - keys.begin())];
        // The first readable number for a key is kept; an unreadable one leaves the slot open for
        // a later line.
        if (!slot) slot = unsignedNumber(value[0]);
    }
    return out;
}

bool isKernelPID(std::int64_t pid) { return pid > 0 && pid <= std::numeric_limits<std::int32_t>::max(); }

std::optional<PidStat> readPidStat(const std::filesystem::path& procRoot, std::int64_t pid) {
    // Zero, negative and too large ids are refused before a path is built from them.
    if (!isKernelPID(pid)) return std::nullopt;
    const auto text = systemFiles::read(procRoot / std::to_string(pid) / "stat", 4096);
    return text ? parsePidStat(*text) : std::nullopt;
}

std::optional<std::int64_t> readBootTime(const std::filesystem::path& procRoot) {
    // This limit is much larger than that for a process, because the lines with processor and
    // interrupt counts come ahead of "btime" and can be long.
    const auto text = systemFiles::read(procRoot / "stat", 1 << 20);
    return text ? parseBootTime(*text) : std::nullopt;
}

std::vector<std::int64_t> listPIDs(const std::filesystem::path& procRoot) {
    std::vector<std::int64_t> out;
    DIR* folder = ::opendir(procRoot.c_str());
    // A folder that cannot be opened gives the same empty list as one without processes.
    if (!folder) return out;
    while (const dirent* entry = ::readdir(folder)) {
        // The tree also holds names such as "meminfo", "." and ".."; the whole-number test drops
        // them.
        if (const auto pid = signedNumber(entry->d_name); pid && *pid > 0) out.push_back(*pid);
    }
    ::closedir(folder);
    // readdir promises no order, so sorting gives callers a stable one.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace vintrel::procfs
