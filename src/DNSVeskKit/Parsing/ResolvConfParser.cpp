#include "DNSVeskKit/Parsing/ResolvConfParser.h"

#include <algorithm>

#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel::ResolvConfParser {

namespace {

constexpr std::size_t fileLimit = 256 * 1024;

bool isResolvedStub(const std::string& address) { return address == "127.0.0.53" || address == "127.0.0.54"; }

std::string joined(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
    return text;
}

}  // namespace

DNSConfiguration parse(std::string_view text) {
    DNSResolver resolver;
    resolver.id = "default-1";
    resolver.number = 1;
    std::vector<std::string> search;
    std::vector<std::string> domain;
    for (const auto& line : toolText::lines(text)) {
        const auto words = toolText::splitAtBlanks(line);
        if (words.size() < 2 || words[0].starts_with("#") || words[0].starts_with(";")) continue;
        if (words[0] == "nameserver") {
            resolver.nameservers.push_back(words[1]);
        } else if (words[0] == "search") {
            // A later line replaces an earlier one, as the resolver reads it.
            search.assign(words.begin() + 1, words.end());
        } else if (words[0] == "domain") {
            domain = {words[1]};
        } else if (words[0] == "options") {
            resolver.options = resolver.options ? *resolver.options + " " + joined(words, 1) : joined(words, 1);
            for (std::size_t i = 1; i < words.size(); ++i) {
                if (words[i].starts_with("timeout:")) resolver.timeoutSeconds = toolText::decimal(words[i].substr(8));
            }
        }
    }
    resolver.searchDomains = search.empty() ? domain : search;
    DNSConfiguration configuration;
    if (!resolver.nameservers.empty()) configuration.resolvers.push_back(std::move(resolver));
    return configuration;
}

DNSConfiguration configuration(const std::string& resolvConfPath, const std::string& resolvedUpstreamPath) {
    const auto text = systemFiles::read(resolvConfPath, fileLimit);
    if (!text) return {};
    auto local = parse(*text);
    const bool onlyStub = !local.resolvers.empty() &&
                          std::all_of(local.resolvers[0].nameservers.begin(), local.resolvers[0].nameservers.end(), isResolvedStub);
    if (onlyStub) {
        if (const auto upstream = systemFiles::read(resolvedUpstreamPath, fileLimit)) {
            auto resolved = parse(*upstream);
            if (!resolved.resolvers.empty()) return resolved;
        }
    }
    return local;
}

}  // namespace vintrel::ResolvConfParser
