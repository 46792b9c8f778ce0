#include "DNSVeskKit/Overrides/FileDNSOverridesReader.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "VintrelCore/System/SystemFiles.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

constexpr std::array<std::string_view, 4> shippedHostsLines{"127.0.0.1 localhost", "255.255.255.255 broadcasthost", "::1 localhost",
                                                            "fe80::1%lo0 localhost"};

bool isShipped(const std::string& address, const std::string& name) {
    const std::string line = address + " " + name;
    return std::find(shippedHostsLines.begin(), shippedHostsLines.end(), line) != shippedHostsLines.end();
}

// At most `limit` bytes, repaired as UTF-8 (a character cut at the limit
// becomes U+FFFD); absent when the file cannot be opened or read.
std::optional<std::string> readPrefix(const std::filesystem::path& path, std::size_t limit) {
    const auto bytes = systemFiles::read(path, limit);
    if (!bytes) return std::nullopt;
    return text::repairedUtf8(*bytes);
}

}  // namespace

std::vector<HostsEntry> HostsFileParser::parse(std::string_view text) {
    std::vector<HostsEntry> entries;
    std::int64_t number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        ++number;
        const std::string_view line = text.substr(start, end - start);
        auto pieces = toolText::splitAtBlanks(line.substr(0, line.find('#')));
        if (pieces.size() >= 2) {
            HostsEntry entry;
            entry.address = pieces.front();
            entry.names.assign(pieces.begin() + 1, pieces.end());
            entry.line = number;
            entry.isDefault = std::all_of(entry.names.begin(), entry.names.end(), [&](const std::string& name) { return isShipped(entry.address, name); });
            entries.push_back(std::move(entry));
        }
        start = end + 1;
    }
    return entries;
}

ResolverFile ResolverFileParser::parse(const std::string& domain, std::string_view text) {
    ResolverFile file;
    file.domain = domain;
    for (const auto& rawLine : toolText::lines(text)) {
        const std::string line = text::trimmed(rawLine, text::TrimSet::spacesAndTabs);
        if (line.empty() || line.starts_with("#") || line.starts_with(";")) continue;
        const auto pieces = toolText::splitAtBlanks(line);
        const bool hasValue = pieces.size() >= 2;
        if (hasValue && pieces[0] == "nameserver") file.nameservers.push_back(pieces[1]);
        else if (hasValue && pieces[0] == "port") file.port = toolText::decimal(pieces[1]);
        else if (hasValue && pieces[0] == "search_order") file.searchOrder = toolText::decimal(pieces[1]);
        else file.otherSettings.push_back(line);
    }
    return file;
}

DNSOverrides FileDNSOverridesReader::overrides() const {
    DNSOverrides result;
    if (const auto hosts = readPrefix(hostsPath_, hostsByteLimit)) {
        result.hostsEntries = HostsFileParser::parse(*hosts);
    } else {
        result.hostsNote = hostsPath_ + " could not be read.";
    }

    std::error_code error;
    if (!std::filesystem::is_directory(resolverDirectory_, error)) return result;
    std::vector<std::string> names;
    std::filesystem::directory_iterator entries(resolverDirectory_, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        std::string name = entries->path().filename().string();
        if (!name.starts_with(".")) names.push_back(std::move(name));
    }
    if (error) {
        result.resolverNote = resolverDirectory_ + " could not be read.";
        return result;
    }
    std::sort(names.begin(), names.end());
    if (names.size() > resolverFileLimit) names.resize(resolverFileLimit);
    for (const auto& name : names) {
        if (const auto text = readPrefix(std::filesystem::path(resolverDirectory_) / name, resolverByteLimit)) {
            result.resolverFiles.push_back(ResolverFileParser::parse(name, *text));
        }
    }
    return result;
}

}  // namespace vintrel
