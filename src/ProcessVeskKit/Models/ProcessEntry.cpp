#include "ProcessVeskKit/Models/ProcessEntry.h"

#include "ProcessVeskKit/Models/TextPieces.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

std::string ProcessEntry::name() const { return nameOf(executable); }

std::string ProcessEntry::nameOf(const std::string& executable) {
    // A kernel thread or a renamed process is named "kworker/R-rcu_gp": only
    // a path is cut to its last piece.
    if (!executable.starts_with('/')) return executable;
    const auto pieces = TextPieces::nonEmptyPieces(executable, '/');
    return pieces.empty() ? executable : std::string(pieces.back());
}

ProcessEntry ProcessEntry::withIdentity(std::optional<double> startTime) const {
    ProcessEntry copy = *this;
    copy.identityStartTime = startTime;
    return copy;
}

std::string ProcessEntry::stateLabel() const {
    if (state.empty()) return state;
    switch (state.front()) {
    case 'R': return "Running";
    case 'S': return "Sleeping";
    case 'I': return "Idle";
    case 'U': return "Waiting on I/O";
    case 'T': return "Stopped";
    case 'Z': return "Zombie";
    default: return state;
    }
}

std::optional<std::string> ProcessEntry::sessionWarning() const {
    const std::string shown = name();
    if (shown == "loginwindow") return "Ending loginwindow logs you out and closes all your apps.";
    if (shown == "launchd") return "Ending your user launchd ends your whole session and closes all your apps.";
    return std::nullopt;
}

std::string ProcessEntry::memoryLabel() const { return ByteCountLabel::kilobytes(residentKB); }

std::string ProcessEntry::elapsedLabel() const { return ElapsedTime::label(elapsed); }

std::string ByteCountLabel::kilobytes(std::int64_t kilobytes) {
    // A count no real Mac reports would overflow; it saturates instead.
    const std::int64_t bytes = saturatingMultiply<std::int64_t>(kilobytes < 0 ? 0 : kilobytes, 1024);
    return ByteCountText::memory(static_cast<std::uint64_t>(bytes));
}

std::string ElapsedTime::label(std::string_view elapsed) {
    std::int64_t days = 0;
    std::string_view clock = elapsed;
    if (const auto dash = elapsed.find('-'); dash != std::string_view::npos) {
        days = TextPieces::wholeNumber(elapsed.substr(0, dash)).value_or(0);
        clock = elapsed.substr(dash + 1);
    }
    std::vector<std::int64_t> numbers;
    for (const auto piece : TextPieces::nonEmptyPieces(clock, ':')) {
        if (const auto number = TextPieces::wholeNumber(piece)) numbers.push_back(*number);
    }
    if (numbers.empty() || numbers.size() > 3) return std::string(elapsed);
    const std::int64_t seconds = numbers.back();
    const std::int64_t minutes = numbers.size() >= 2 ? numbers[numbers.size() - 2] : 0;
    const std::int64_t hours = numbers.size() == 3 ? numbers[0] : 0;
    if (days > 0) return decimalText(days) + "d " + decimalText(hours) + "h";
    if (hours > 0) return decimalText(hours) + "h " + decimalText(minutes) + "m";
    if (minutes > 0) return decimalText(minutes) + "m " + decimalText(seconds) + "s";
    return decimalText(seconds) + "s";
}

constexpr auto processEntryFields = coding::fields(
    coding::member("pid", &ProcessEntry::pid),
    coding::member("ppid", &ProcessEntry::ppid),
    coding::member("uid", &ProcessEntry::uid),
    coding::member("user", &ProcessEntry::user),
    coding::member("state", &ProcessEntry::state),
    coding::member("startTime", &ProcessEntry::startTime),
    coding::member("elapsed", &ProcessEntry::elapsed),
    coding::member("cpuPercent", &ProcessEntry::cpuPercent),
    coding::member("residentKB", &ProcessEntry::residentKB),
    coding::member("executable", &ProcessEntry::executable),
    coding::member("identityStartTime", &ProcessEntry::identityStartTime));

void to_json(Json& json, const ProcessEntry& value) { coding::encodeFields(json, value, processEntryFields); }
void from_json(const Json& json, ProcessEntry& value) { coding::decodeFields(json, value, processEntryFields); }

}  // namespace vintrel
