#include "DNSVeskKit/Parsing/DNSCommandParsers.h"

#include <algorithm>
#include <optional>

#include "DNSVeskKit/Reading/NetworkInput.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/Regex.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

const Regex& resolverHeaderPattern() {
    static const Regex pattern = Regex::constant(R"(^resolver #(\d+)\s*$)");
    return pattern;
}
const Regex& scutilKeyValuePattern() {
    static const Regex pattern = Regex::constant(R"(^\s+([A-Za-z_ ]+?)(?:\[\d+\])?\s*:\s*(.*?)\s*$)");
    return pattern;
}
const Regex& interfaceNamePattern() {
    static const Regex pattern = Regex::constant(R"(\(([^)]+)\))");
    return pattern;
}
const Regex& parentheticalPattern() {
    static const Regex pattern = Regex::constant(R"(\(([^)]*)\))");
    return pattern;
}
const Regex& digStatusPattern() {
    static const Regex pattern = Regex::constant(R"(status:\s*([A-Z]+))");
    return pattern;
}
const Regex& digAnswersPattern() {
    static const Regex pattern = Regex::constant(R"(ANSWER:\s*(\d+))");
    return pattern;
}
const Regex& digQueryTimePattern() {
    static const Regex pattern = Regex::constant(R"(Query time:\s*(\d+)\s*msec)");
    return pattern;
}

std::optional<std::string> firstGroup(const Regex& pattern, std::string_view text) {
    const auto groups = pattern.groups(text);
    if (!groups || groups->size() < 2) return std::nullopt;
    return (*groups)[1];
}

class ResolverCollector {
public:
    void startSection(bool scoped) {
        finish();
        scoped_ = scoped;
    }
    void startBlock(std::int64_t number) {
        finish();
        current_ = DNSResolver{};
        current_->number = number;
    }
    bool inBlock() const { return current_.has_value(); }

    void apply(const std::string& key, const std::string& value) {
        DNSResolver& r = *current_;
        if (key == "nameserver") r.nameservers.push_back(value);
        else if (key == "domain") r.domain = value;
        else if (key == "search domain") r.searchDomains.push_back(value);
        else if (key == "if_index") r.interface = firstGroup(interfaceNamePattern(), value).value_or(value);
        else if (key == "options") r.options = value;
        else if (key == "timeout") r.timeoutSeconds = toolText::decimal(value);
        else if (key == "flags") r.flags = flagsOf(value);
        else if (key == "reach") r.reachability = firstGroup(parentheticalPattern(), value).value_or(value);
        else if (key == "order") r.order = toolText::decimal(value);
    }

    DNSConfiguration result() {
        finish();
        return std::move(configuration_);
    }

private:
    static std::vector<std::string> flagsOf(const std::string& value) {
        std::vector<std::string> flags;
        for (const auto& piece : toolText::split(value, ',')) flags.push_back(text::trimmed(piece, text::TrimSet::spacesAndTabs));
        return flags;
    }

    void finish() {
        if (!current_) return;
        current_->id = (scoped_ ? "scoped-" : "default-") + decimalText(current_->number);
        current_->isScoped = scoped_;
        (scoped_ ? configuration_.scopedResolvers : configuration_.resolvers).push_back(std::move(*current_));
        current_.reset();
    }

    DNSConfiguration configuration_;
    std::optional<DNSResolver> current_;
    bool scoped_ = false;
};

}  // namespace

DNSConfiguration ScutilDNSParser::parse(std::string_view text) {
    ResolverCollector collector;
    for (const auto& line : toolText::split(text, '\n')) {
        if (line.starts_with("DNS configuration")) {
            collector.startSection(line.find("scoped") != std::string::npos);
            continue;
        }
        if (const auto number = firstGroup(resolverHeaderPattern(), line)) {
            if (const auto value = toolText::decimal(*number)) {
                collector.startBlock(*value);
                continue;
            }
        }
        if (!collector.inBlock()) continue;
        const auto groups = scutilKeyValuePattern().groups(line);
        if (groups && (*groups)[1] && (*groups)[2]) collector.apply(*(*groups)[1], *(*groups)[2]);
    }
    return collector.result();
}

ServerProbe::Outcome DigParser::outcome(std::string_view output, std::int32_t status) {
    const std::string lowered = text::lowercased(output);
    if (lowered.find("timed out") != std::string::npos || lowered.find("no servers could be reached") != std::string::npos) {
        return ServerProbe::Outcome::timedOut();
    }
    if (const auto word = firstGroup(digStatusPattern(), output)) {
        const auto answers = firstGroup(digAnswersPattern(), output);
        const auto answerCount = answers ? toolText::decimal(*answers) : std::nullopt;
        const auto time = firstGroup(digQueryTimePattern(), output);
        return ServerProbe::Outcome::answered(time ? toolText::decimal(*time) : std::nullopt, *word, answerCount.value_or(0));
    }
    if (status != 0) return ServerProbe::Outcome::unavailable("dig failed (status " + decimalText(static_cast<std::int64_t>(status)) + ").");
    return ServerProbe::Outcome::unavailable("dig printed an answer Vintrel does not understand.");
}

std::vector<std::string> DSCacheUtilParser::addresses(std::string_view text) {
    std::vector<std::string> result;
    for (const auto& line : toolText::split(text, '\n')) {
        for (std::string_view prefix : {std::string_view("ip_address:"), std::string_view("ipv6_address:")}) {
            if (!line.starts_with(prefix)) continue;
            std::string address = text::trimmed(std::string_view(line).substr(prefix.size()), text::TrimSet::spacesAndTabs);
            if (!address.empty()) result.push_back(std::move(address));
            break;
        }
    }
    return result;
}

std::vector<std::string> GetentParser::addresses(std::string_view text) {
    std::vector<std::string> result;
    for (const auto& line : toolText::lines(text)) {
        const auto fields = toolText::splitAtBlanks(line);
        if (fields.empty() || !NetworkInput::isIPAddress(fields[0])) continue;
        if (std::find(result.begin(), result.end(), fields[0]) == result.end()) result.push_back(fields[0]);
    }
    return result;
}

}  // namespace vintrel
