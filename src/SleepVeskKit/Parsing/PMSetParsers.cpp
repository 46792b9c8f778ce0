#include "SleepVeskKit/Parsing/PMSetParsers.h"

#include <algorithm>
#include <iterator>

#include "VintrelCore/Utilities/CivilTime.h"
#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

std::string trimmedBlanks(std::string_view text) { return text::trimmed(text, text::TrimSet::spacesAndTabs); }

// Any Unicode white space counts; a final marker keeps the trim off the line's end.
bool startsWithWhiteSpace(const std::string& line) {
    const std::string marked = line + "\x01";
    return text::trimmed(marked).size() < marked.size();
}

// "2024-05-01 08:00:00 +0200" in the fixed POSIX form; absent when it is not a real moment.
std::optional<Date> pmsetDate(std::string_view text) {
    if (text.size() != 25 || text[19] != ' ' || (text[20] != '+' && text[20] != '-')) return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    const auto offsetHours = number(21, 2), offsetMinutes = number(23, 2);
    if (!year || !month || !day || !hour || !minute || !second || !offsetHours || !offsetMinutes) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    if (*offsetMinutes > 59) return std::nullopt;
    const int offset = (text[20] == '-' ? -1 : 1) * (*offsetHours * 3600 + *offsetMinutes * 60);
    return dateFromCivil(*year, *month, *day, *hour, *minute, *second, offset);
}

}  // namespace

AssertionReport AssertionParser::parse(std::string_view text) {
    static const Regex statusLine = Regex::constant(R"re(^\s+(\S+)\s+(\d+)\s*$)re");
    static const Regex processLine =
        Regex::constant(R"re(^\s*pid (\d+)\((.+?)\): \[(0x[0-9a-fA-F]+)\] (\d+:\d+:\d+) (\S+) named: "(.*)"\s*$)re");
    static const Regex kernelLine = Regex::constant(R"re(id=(\d+)\s+level=\d+.*?description=(.*?)\s+owner=(.*)$)re");

    AssertionReport report;
    int section = 0;
    for (const std::string& line : toolText::split(text, '\n')) {
        const std::string trimmed = trimmedBlanks(line);
        if (trimmed.starts_with("Assertion status system-wide")) {
            section = 1;
            continue;
        }
        if (trimmed.starts_with("Listed by owning process")) {
            section = 2;
            continue;
        }
        if (trimmed.starts_with("Kernel Assertions")) {
            section = 3;
            continue;
        }
        if (section == 1) {
            const auto groups = statusLine.groups(line);
            if (!groups) continue;
            if (const auto count = toolText::decimal(*(*groups)[2])) report.systemStatus.push_back({*(*groups)[1], *count});
        } else if (section == 2) {
            const auto groups = processLine.groups(line);
            const auto pid = groups ? toolText::decimal(*(*groups)[1]) : std::nullopt;
            if (pid) {
                report.assertions.push_back(SleepAssertion{*(*groups)[3], *pid, *(*groups)[2], *(*groups)[5],
                                                           (*groups)[6].value_or(""), *(*groups)[4], {}});
            } else if (!trimmed.empty() && !report.assertions.empty() && startsWithWhiteSpace(line)) {
                report.assertions.back().details.push_back(trimmed);
            }
        } else if (section == 3) {
            const auto groups = kernelLine.groups(line);
            if (!groups) continue;
            if (const auto id = toolText::decimal(*(*groups)[1])) {
                report.kernelAssertions.push_back({*id, trimmedBlanks((*groups)[2].value_or("")), trimmedBlanks((*groups)[3].value_or(""))});
            }
        }
    }
    return report;
}

PowerSettings PowerSettingsParser::parse(std::string_view text) {
    static const Regex settingLine = Regex::constant(R"re(^\s+([A-Za-z][A-Za-z ]*?)\s+(\d+)(?:\s+\((.*)\))?\s*$)re");
    static const Regex preventedBy = Regex::constant(R"re(prevented by (.+)$)re");

    PowerSettings settings;
    for (const std::string& line : toolText::split(text, '\n')) {
        const auto groups = settingLine.groups(line);
        if (!groups) continue;
        const auto value = toolText::decimal(*(*groups)[2]);
        if (!value) continue;
        const std::string& name = *(*groups)[1];
        settings.values[name] = *value;
        if (!(*groups)[3]) continue;
        const auto remark = preventedBy.groups(*(*groups)[3]);
        if (!remark) continue;
        std::vector<std::string> names;
        for (const std::string& piece : toolText::split(*(*remark)[1], ',')) {
            std::string trimmed = trimmedBlanks(piece);
            if (!trimmed.empty()) names.push_back(std::move(trimmed));
        }
        settings.preventedBy[name] = std::move(names);
    }
    return settings;
}

SleepHistory SleepLogParser::parse(std::string_view text, std::int64_t limit) {
    static const Regex timestamp = Regex::constant(R"re(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}) ([+-]\d{4}) (.*)$)re");
    static const Regex kindSplit = Regex::constant(R"re(^(.*?)(?:\t+|\s{2,})(.*)$)re");
    static const Regex reasonPattern = Regex::constant(R"re(due to (.*?)(?: Using (AC|Batt|BATT|UPS)\b.*)?\s*$)re");
    static const Regex wakeRequest = Regex::constant(
        R"re(\[\*?process=([^\]]+?) request=([^\]]+?) deltaSecs=\d+ wakeAt=(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})(?: info="(.*?)")?\])re");

    struct WakeEntry {
        std::string line;
        std::string zone;
        Date recorded;
    };
    std::vector<SleepEvent> events;
    std::optional<WakeEntry> latestWakeRequests;
    for (const std::string& line : toolText::split(text, '\n')) {
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        const auto stamp = timestamp.groups(line);
        if (!stamp) continue;
        const auto date = pmsetDate(*(*stamp)[1] + " " + *(*stamp)[2]);
        if (!date) continue;
        const auto parts = kindSplit.groups((*stamp)[3].value_or(""));
        if (!parts) continue;
        const std::string kindColumn = (*parts)[1].value_or("");
        const std::string message = (*parts)[2].value_or("");
        if (kindColumn == "Wake Requests") {
            latestWakeRequests = WakeEntry{message, *(*stamp)[2], *date};
            continue;
        }
        const auto kind = fromRawValue<SleepEventKind>(kindColumn);
        if (!kind) continue;
        std::optional<std::string> reason;
        std::optional<std::string> powerSource;
        if (const auto found = reasonPattern.groups(message)) {
            if ((*found)[1] && !(*found)[1]->empty()) reason = *(*found)[1];
            if ((*found)[2]) {
                const std::string source = text::uppercased(*(*found)[2]);
                powerSource = source == "BATT" ? "Batt" : source;
            }
        }
        events.push_back(SleepEvent::make(*date, *kind, reason, powerSource, trimmedBlanks(message), events.size()));
    }

    SleepHistory history;
    if (latestWakeRequests) {
        std::size_t index = 0;
        for (const auto& match : wakeRequest.allGroups(latestWakeRequests->line)) {
            std::optional<Date> wakeAt;
            if (match[3]) wakeAt = pmsetDate(*match[3] + " " + latestWakeRequests->zone);
            history.wakeRequests.push_back(
                WakeRequest::make(match[1].value_or(""), match[2].value_or(""), wakeAt, match[4].value_or(""), index++));
        }
        history.wakeRequestsRecordedAt = latestWakeRequests->recorded;
    }
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    const std::size_t skip = events.size() > keep ? events.size() - keep : 0;
    history.events.assign(std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(skip)),
                          std::make_move_iterator(events.end()));
    return history;
}

}  // namespace vintrel
