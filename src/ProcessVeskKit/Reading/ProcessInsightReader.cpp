#include "ProcessVeskKit/Reading/ProcessInsightReader.h"

#include <algorithm>
#include <map>

#include "ProcessVeskKit/Reading/PSProcessLister.h"
#include "VintrelCore/Utilities/CommandAttempt.h"
#include "VintrelCore/Utilities/LsofEscape.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

const Regex& launchdLabelPattern() {
    static const Regex pattern = Regex::constant(R"(^[A-Za-z0-9][^/\s]{0,250}\z)");
    return pattern;
}

std::string trimmedBlanks(std::string_view text) { return text::trimmed(text, text::TrimSet::spacesAndTabs); }

// Keeps empty fields: launchctl separates its three columns by single tabs.
std::vector<std::string> tabFields(std::string_view line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto tab = line.find('\t', start);
        out.push_back(trimmedBlanks(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return out;
}

}  // namespace

namespace LaunchctlListParser {

std::vector<LaunchdJob> parse(std::string_view text) {
    std::vector<LaunchdJob> jobs;
    for (const auto& line : toolText::lines(text)) {
        const auto fields = tabFields(line);
        if (fields.size() < 3 || fields[0] == "PID" || fields[2].empty()) continue;
        jobs.push_back(LaunchdJob{fields[2], toolText::decimal(fields[0]), toolText::decimal(fields[1])});
    }
    return jobs;
}

}  // namespace LaunchctlListParser

namespace LaunchctlPrintParser {

std::optional<LaunchdJobDetails> parse(std::string_view text) {
    std::optional<std::string> path;
    std::optional<std::vector<std::string>> properties;
    for (const auto& rawLine : toolText::lines(text)) {
        const auto line = trimmedBlanks(rawLine);
        if (!path && line.rfind("path = ", 0) == 0) path = line.substr(7);
        if (!properties && line.rfind("properties = ", 0) == 0) {
            properties.emplace();
            for (const auto& piece : toolText::split(line.substr(13), '|')) {
                properties->push_back(text::lowercased(trimmedBlanks(piece)));
            }
        }
    }
    if (!path && !properties) return std::nullopt;
    LaunchdJobDetails details;
    details.plistPath = path;
    if (properties) {
        details.keepAlive = std::find(properties->begin(), properties->end(), "keepalive") != properties->end();
        details.runAtLoad = std::find(properties->begin(), properties->end(), "runatload") != properties->end();
    }
    return details;
}

}  // namespace LaunchctlPrintParser

namespace LsofOpenFilesParser {

std::vector<OpenFile> parse(std::string_view text) {
    std::vector<OpenFile> files;
    std::optional<std::string> descriptor;
    std::string type, name;
    const auto finish = [&] {
        if (descriptor) files.push_back(OpenFile{*descriptor, type, LsofEscape::decode(name)});
    };
    for (const auto& line : toolText::lines(text)) {
        const std::string_view value = std::string_view(line).substr(1);
        switch (line[0]) {
        case 'f':
            finish();
            descriptor = std::string(value);
            type.clear();
            name.clear();
            break;
        case 't': type = value; break;
        case 'n': name = value; break;
        default: break;
        }
    }
    finish();
    return files;
}

}  // namespace LsofOpenFilesParser

std::optional<LaunchdJobDetails> SystemProcessInsightReader::details(const LaunchdJob& job, std::stop_token cancel) const {
    if (!launchdLabelPattern().hasMatch(job.label)) return std::nullopt;
    const auto output = attemptCommand(*runner_, "/bin/launchctl", {"print", "gui/" + decimalText(uid_) + "/" + job.label}, cancel);
    if (!output || output->status != 0) return std::nullopt;
    return LaunchctlPrintParser::parse(output->stdoutText);
}

ProcessOrigin SystemProcessInsightReader::origin(const ProcessEntry& entry, const ProcessSnapshot& snapshot,
                                                 std::stop_token cancel) const {
    // No launchd here (Linux) or no job list: every process is then "other".
    std::vector<LaunchdJob> jobs;
    if (const auto output = attemptCommand(*runner_, "/bin/launchctl", {"list"}, cancel); output && output->status == 0) {
        jobs = LaunchctlListParser::parse(output->stdoutText);
    }
    std::map<std::int64_t, LaunchdJob> byPID;
    for (const auto& job : jobs) {
        if (job.pid) byPID.emplace(*job.pid, job);
    }
    ProcessOrigin origin;
    if (const auto own = byPID.find(entry.pid); own != byPID.end()) {
        origin.job = own->second;
        if (own->second.label.rfind("application.", 0) == 0) {
            origin.kind = ProcessOrigin::Kind::application;
        } else {
            origin.kind = ProcessOrigin::Kind::launchdJob;
            origin.details = details(own->second, cancel);
        }
        return origin;
    }
    for (const auto& ancestor : snapshot.ancestors(entry)) {
        if (const auto found = byPID.find(ancestor.pid); found != byPID.end()) {
            origin.kind = ProcessOrigin::Kind::descendant;
            origin.job = found->second;
            origin.viaPID = ancestor.pid;
            return origin;
        }
    }
    origin.kind = entry.ppid == 1 ? ProcessOrigin::Kind::launchdOther : ProcessOrigin::Kind::other;
    return origin;
}

std::optional<Date> SystemProcessInsightReader::startTime(std::int64_t pid, std::stop_token cancel) const {
    const auto output = runner_->run("/usr/bin/env", {"LC_ALL=C", "/bin/ps", "-o", "lstart=", "-p", decimalText(pid)}, std::move(cancel));
    const auto trimmed = text::trimmed(output.stdoutText);
    if (output.status != 0 || trimmed.empty()) return std::nullopt;
    return PSParser::date(trimmed);
}

OpenFilesReport SystemProcessInsightReader::openFiles(const ProcessEntry& entry, std::int64_t limit, std::stop_token cancel) const {
    const OpenFilesReport gone{entry.pid, {}, false, "This process has exited, or its PID now belongs to a different process."};
    if (!PSProcessLister::sameProcess(startTime(entry.pid, cancel), entry.startTime)) return gone;
    const auto output = runner_->run(lsofPath_, {"-n", "-P", "-w", "-p", decimalText(entry.pid), "-F", "ftn"}, cancel);
    if (!PSProcessLister::sameProcess(startTime(entry.pid, cancel), entry.startTime)) return gone;
    auto files = LsofOpenFilesParser::parse(output.stdoutText);
    if (files.empty()) {
        return OpenFilesReport{entry.pid, {}, false,
                               entry.uid == uid_ ? "lsof listed no open files (the process may have exited)."
                                                 : "Linux only shows the open files of your own processes."};
    }
    const auto kept = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    const bool truncated = files.size() > kept;
    if (truncated) files.resize(kept);
    return OpenFilesReport{entry.pid, std::move(files), truncated, std::nullopt};
}

}  // namespace vintrel
