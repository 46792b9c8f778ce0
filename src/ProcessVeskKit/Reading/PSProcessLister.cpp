#include "ProcessVeskKit/Reading/PSProcessLister.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolFailure.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

constexpr auto processDetailsFields =
    coding::fields(coding::member("pid", &ProcessDetails::pid), coding::member("processChanged", &ProcessDetails::processChanged),
                   coding::member("commandLine", &ProcessDetails::commandLine),
                   coding::member("listeningPorts", &ProcessDetails::listeningPorts),
                   coding::member("portsNote", &ProcessDetails::portsNote));

constexpr std::array<std::string_view, 7> weekdayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::optional<int> boundedNumber(std::string_view text, std::size_t minDigits, std::size_t maxDigits, int low, int high) {
    if (text.size() < minDigits || text.size() > maxDigits || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const auto value = toolText::decimal(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
}

bool isCapitalisedAbbreviation(std::string_view word) {
    return word.size() == 3 && word[0] >= 'A' && word[0] <= 'Z' && word[1] >= 'a' && word[1] <= 'z' && word[2] >= 'a' && word[2] <= 'z';
}

bool isDigits(std::string_view text, std::size_t count) {
    return text.size() == count && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// An lstart text at the scanner's front ("Wed Dec  3 09:05:01 2025": single
// blanks except before the day), taken whole; absent when it is not one.
std::optional<std::string_view> takeStartText(toolText::LineScanner& scan) {
    const char* const start = scan.rest().data();
    const auto weekday = scan.word();
    if (!isCapitalisedAbbreviation(weekday) || !scan.take(' ')) return std::nullopt;
    if (!isCapitalisedAbbreviation(scan.word()) || !scan.skipWhiteSpace()) return std::nullopt;
    const auto day = scan.digits();
    if (day.empty() || day.size() > 2 || !scan.take(' ')) return std::nullopt;
    const auto clock = scan.word();
    if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':' || !isDigits(clock.substr(0, 2), 2) ||
        !isDigits(clock.substr(3, 2), 2) || !isDigits(clock.substr(6, 2), 2) || !scan.take(' ')) {
        return std::nullopt;
    }
    if (scan.digits().size() != 4) return std::nullopt;
    return std::string_view(start, static_cast<std::size_t>(scan.rest().data() - start));
}

std::optional<ProcessEntry> listingRow(std::string_view raw) {
    const std::string line = text::repairedUtf8(raw);
    toolText::LineScanner scan(line);
    scan.skipWhiteSpace();
    const auto pid = scan.numberField();
    const auto ppid = pid ? scan.numberField() : std::nullopt;
    if (!ppid) return std::nullopt;
    const bool negative = scan.take('-');
    const auto uidDigits = scan.digits();
    const auto uid = uidDigits.empty() ? std::nullopt : toolText::decimal(std::string(negative ? "-" : "") + std::string(uidDigits));
    if (!uid || !scan.skipWhiteSpace()) return std::nullopt;
    ProcessEntry row;
    row.user = scan.word();
    if (row.user.empty() || !scan.skipWhiteSpace()) return std::nullopt;
    row.state = scan.word();
    if (row.state.empty() || !scan.skipWhiteSpace()) return std::nullopt;
    const auto start = takeStartText(scan);
    if (!start || !scan.skipWhiteSpace()) return std::nullopt;
    row.elapsed = scan.word();
    if (row.elapsed.empty() || !scan.skipWhiteSpace()) return std::nullopt;
    const auto cpu = scan.word();
    if (cpu.empty() || cpu.find_first_not_of("0123456789.") != std::string_view::npos || !parseDouble(cpu, row.cpuPercent) ||
        !scan.skipWhiteSpace()) {
        return std::nullopt;
    }
    const auto rss = scan.numberField();
    if (!rss) return std::nullopt;
    row.executable = scan.restTrimmed();
    if (row.executable.empty()) return std::nullopt;
    row.pid = *pid;
    row.ppid = *ppid;
    row.uid = *uid;
    row.startTime = PSParser::date(*start);
    row.residentKB = *rss;
    return row;
}

// The login name of `uid`, whole: ps cuts a long one to its column ("systemd+").
std::optional<std::string> loginName(std::int64_t uid) {
    if (uid < 0 || uid > std::numeric_limits<uid_t>::max()) return std::nullopt;
    std::vector<char> buffer(4096);
    for (int attempt = 0; attempt < 6; ++attempt) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_name == nullptr || *found->pw_name == '\0') return std::nullopt;
        return text::repairedUtf8(found->pw_name);
    }
    return std::nullopt;
}

std::uint64_t monotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

const std::string psListArguments[] = {"LC_ALL=C", "/bin/ps", "-axo", "pid,ppid,uid,user,state,lstart,etime,%cpu,rss,comm"};

}  // namespace

void to_json(Json& json, const ProcessDetails& value) { coding::encodeFields(json, value, processDetailsFields); }
void from_json(const Json& json, ProcessDetails& value) { coding::decodeFields(json, value, processDetailsFields); }

namespace PSParser {

std::optional<Date> date(std::string_view text) {
    const auto pieces = text::splitAtWhiteSpace(text);
    if (pieces.size() != 5) return std::nullopt;
    if (std::find(weekdayNames.begin(), weekdayNames.end(), pieces[0]) == weekdayNames.end()) return std::nullopt;
    const auto month = std::find(monthNames.begin(), monthNames.end(), pieces[1]);
    if (month == monthNames.end()) return std::nullopt;
    const auto day = boundedNumber(pieces[2], 1, 2, 1, 31);
    const auto& clock = pieces[3];
    if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':') return std::nullopt;
    const auto hour = boundedNumber(std::string_view(clock).substr(0, 2), 2, 2, 0, 23);
    const auto minute = boundedNumber(std::string_view(clock).substr(3, 2), 2, 2, 0, 59);
    const auto second = boundedNumber(std::string_view(clock).substr(6, 2), 2, 2, 0, 60);
    const auto year = boundedNumber(pieces[4], 4, 4, 1900, 9999);
    if (!day || !hour || !minute || !second || !year) return std::nullopt;
    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = static_cast<int>(month - monthNames.begin());
    fields.tm_mday = *day;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
    fields.tm_isdst = -1;
    const std::tm asked = fields;
    const std::time_t time = std::mktime(&fields);
    // mktime moves 31 February on to March: such a date does not exist.
    if (time == static_cast<std::time_t>(-1) || fields.tm_mday != asked.tm_mday || fields.tm_mon != asked.tm_mon) return std::nullopt;
    return Date::fromUnix(static_cast<double>(time));
}

std::optional<std::pair<std::string, std::string>> startAndArguments(std::string_view raw) {
    const std::string text = text::repairedUtf8(raw);
    toolText::LineScanner scan(text);
    scan.skipWhiteSpace();
    const auto start = takeStartText(scan);
    if (!start) return std::nullopt;
    scan.skipWhiteSpace();
    return std::pair{std::string(*start), std::string(scan.restTrimmed())};
}

std::vector<ProcessEntry> parse(std::string_view text) {
    std::vector<ProcessEntry> rows;
    for (const auto& line : toolText::split(text, '\n')) {
        if (auto row = listingRow(line)) rows.push_back(std::move(*row));
    }
    return rows;
}

}  // namespace PSParser

bool PSProcessLister::sameProcess(const std::optional<Date>& a, const std::optional<Date>& b) {
    return a && b && std::fabs(a->since(*b)) < 1.5;
}

ProcessSnapshot PSProcessLister::snapshot(std::stop_token cancel) const {
    const auto output = runner_->run("/usr/bin/env", {std::begin(psListArguments), std::end(psListArguments)}, std::move(cancel));
    if (output.status != 0) throw ProcessListError::commandFailed(toolFailureMessage(output, "ps"));
    auto rows = PSParser::parse(output.stdoutText);
    if (rows.empty() && toolText::split(output.stdoutText, '\n').size() >= 2) {
        throw ProcessListError::commandFailed("ps printed process information in a format Vintrel does not understand.");
    }
    if (recentCPU_) recentCPU_->apply(rows, monotonicNanoseconds());
    std::map<std::int64_t, std::optional<std::string>> names;
    for (auto& row : rows) {
        auto name = names.find(row.uid);
        if (name == names.end()) name = names.emplace(row.uid, loginName(row.uid)).first;
        if (name->second) row.user = *name->second;
        row = row.withIdentity(inspector_->startTime(row.pid));
    }
    return ProcessSnapshot(std::move(rows));
}

std::optional<PSProcessLister::Identity> PSProcessLister::identityAndCommandLine(std::int64_t pid, std::stop_token cancel) const {
    const auto output =
        runner_->run("/usr/bin/env", {"LC_ALL=C", "/bin/ps", "-ww", "-o", "lstart=,args=", "-p", decimalText(pid)}, std::move(cancel));
    const auto trimmed = text::trimmed(output.stdoutText);
    if (output.status != 0 || trimmed.empty()) return std::nullopt;
    const auto parsed = PSParser::startAndArguments(trimmed);
    if (!parsed) return Identity{};
    return Identity{PSParser::date(parsed->first), parsed->second};
}

ProcessDetails PSProcessLister::details(const ProcessEntry& entry, std::stop_token cancel) const {
    const ProcessDetails changed{entry.pid, true, std::nullopt, {}, std::nullopt};
    const auto first = identityAndCommandLine(entry.pid, cancel);
    if (!first || !sameProcess(first->startTime, entry.startTime)) return changed;
    if (cancel.stop_requested()) throw CommandError::cancelled();

    std::vector<PortInfo> ports;
    std::optional<std::string> note;
    try {
        for (auto& port : ports_->discover(cancel)) {
            if (port.pid == entry.pid) ports.push_back(std::move(port));
        }
    } catch (const CommandError& error) {
        if (error.kind() == CommandError::Kind::cancelled) throw;
        note = "Listening ports could not be read.";
    } catch (const std::exception&) {
        note = "Listening ports could not be read.";
    }

    const auto second = identityAndCommandLine(entry.pid, cancel);
    if (!second || !sameProcess(second->startTime, entry.startTime)) return changed;
    std::optional<std::string> commandLine;
    if (!first->commandLine.empty()) commandLine = first->commandLine;
    return ProcessDetails{entry.pid, false, std::move(commandLine), std::move(ports), std::move(note)};
}

}  // namespace vintrel
