#include "ProcessVeskKit/Reading/PSProcessLister.h"

#include <array>
#include <cmath>
#include <ctime>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Regex.h"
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

const Regex& psRowPattern() {
    static const Regex pattern = Regex::constant(
        R"(^\s*(\d+)\s+(\d+)\s+(-?\d+)\s+(\S+)\s+(\S+)\s+([A-Z][a-z]{2} [A-Z][a-z]{2}\s+\d{1,2} \d{2}:\d{2}:\d{2} \d{4})\s+(\S+)\s+([0-9.]+)\s+(\d+)\s+(.+?)\s*$)");
    return pattern;
}

// The command line may hold line breaks: it is matched up to the very end of
// the text, across them.
const Regex& startAndArgsPattern() {
    static const Regex pattern =
        Regex::constant(R"(^\s*([A-Z][a-z]{2} [A-Z][a-z]{2}\s+\d{1,2} \d{2}:\d{2}:\d{2} \d{4})\s*([\s\S]*?)\s*\z)");
    return pattern;
}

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

std::vector<ProcessEntry> parse(std::string_view text) {
    std::vector<ProcessEntry> rows;
    for (const auto& line : toolText::split(text, '\n')) {
        const auto groups = psRowPattern().groups(line);
        if (!groups) continue;
        const auto& g = *groups;
        const auto pid = toolText::decimal(*g[1]);
        const auto ppid = toolText::decimal(*g[2]);
        const auto uid = toolText::decimal(*g[3]);
        const auto rss = toolText::decimal(*g[9]);
        double cpu = 0;
        if (!pid || !ppid || !uid || !rss || !parseDouble(*g[8], cpu) || g[10]->empty()) continue;
        ProcessEntry row;
        row.pid = *pid;
        row.ppid = *ppid;
        row.uid = *uid;
        row.user = *g[4];
        row.state = *g[5];
        row.startTime = date(*g[6]);
        row.elapsed = *g[7];
        row.cpuPercent = cpu;
        row.residentKB = *rss;
        row.executable = *g[10];
        rows.push_back(std::move(row));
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
    for (auto& row : rows) row = row.withIdentity(inspector_->startTime(row.pid));
    return ProcessSnapshot(std::move(rows));
}

std::optional<PSProcessLister::Identity> PSProcessLister::identityAndCommandLine(std::int64_t pid, std::stop_token cancel) const {
    const auto output =
        runner_->run("/usr/bin/env", {"LC_ALL=C", "/bin/ps", "-ww", "-o", "lstart=,args=", "-p", decimalText(pid)}, std::move(cancel));
    const auto trimmed = text::trimmed(output.stdoutText);
    if (output.status != 0 || trimmed.empty()) return std::nullopt;
    const auto groups = startAndArgsPattern().groups(trimmed);
    if (!groups) return Identity{};
    return Identity{PSParser::date(*(*groups)[1]), (*groups)[2].value_or("")};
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
