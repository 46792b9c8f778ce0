#include "DNSVeskKit/Overrides/DNSOverrides.h"

#include <algorithm>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {

// Canonically equivalent spellings of a name are the same name.
bool sameName(std::string_view a, std::string_view b) { return a == b || text::nfc(a) == text::nfc(b); }

bool isAtOrBelow(const std::string& name, const std::string& domain) {
    if (sameName(name, domain)) return true;
    const std::string nfcName = text::nfc(name);
    const std::string suffix = "." + text::nfc(domain);
    return std::string_view(nfcName).ends_with(suffix);
}

std::string serverList(const std::vector<std::string>& servers) {
    if (servers.empty()) return "no servers listed";
    std::string out;
    for (std::size_t i = 0; i < servers.size(); ++i) out += (i == 0 ? "" : ", ") + servers[i];
    return out;
}

}  // namespace

std::vector<HostsEntry> DNSOverrides::customHostsEntries() const {
    std::vector<HostsEntry> out;
    std::copy_if(hostsEntries.begin(), hostsEntries.end(), std::back_inserter(out), [](const auto& e) { return !e.isDefault; });
    return out;
}

bool DNSOverrides::hasOverrides() const {
    const bool anyCustom = std::any_of(hostsEntries.begin(), hostsEntries.end(), [](const auto& e) { return !e.isDefault; });
    return anyCustom || !resolverFiles.empty();
}

std::string DNSOverrides::normalized(std::string_view name) {
    std::string out = text::lowercased(text::trimmed(name, text::TrimSet::spacesAndTabs));
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

std::vector<std::string> DNSOverrides::explain(std::string_view name) const {
    const std::string wanted = normalized(name);
    if (wanted.empty()) return {};
    std::vector<std::string> sentences;
    for (const auto& entry : hostsEntries) {
        const bool listed = std::any_of(entry.names.begin(), entry.names.end(),
                                        [&](const auto& n) { return sameName(normalized(n), wanted); });
        if (!listed) continue;
        sentences.push_back("/etc/hosts line " + decimalText(entry.line) + " maps " + wanted + " to " + entry.address +
                            ". The system resolver uses this before asking any DNS server.");
    }
    for (const auto& file : resolverFiles) {
        const std::string domain = normalized(file.domain);
        if (!isAtOrBelow(wanted, domain)) continue;
        const std::string port = file.port ? " on port " + decimalText(*file.port) : "";
        sentences.push_back("/etc/resolver/" + file.domain + " sends lookups for *." + domain + " to " +
                            serverList(file.nameservers) + port + ".");
    }
    return sentences;
}

constexpr auto hostsEntryFields = coding::fields(
    coding::member("address", &HostsEntry::address),
    coding::member("names", &HostsEntry::names),
    coding::member("line", &HostsEntry::line),
    coding::member("isDefault", &HostsEntry::isDefault));

void to_json(Json& json, const HostsEntry& value) { coding::encodeFields(json, value, hostsEntryFields); }
void from_json(const Json& json, HostsEntry& value) { coding::decodeFields(json, value, hostsEntryFields); }

constexpr auto resolverFileFields = coding::fields(
    coding::member("domain", &ResolverFile::domain),
    coding::member("nameservers", &ResolverFile::nameservers),
    coding::member("port", &ResolverFile::port),
    coding::member("searchOrder", &ResolverFile::searchOrder),
    coding::member("otherSettings", &ResolverFile::otherSettings));

void to_json(Json& json, const ResolverFile& value) { coding::encodeFields(json, value, resolverFileFields); }
void from_json(const Json& json, ResolverFile& value) { coding::decodeFields(json, value, resolverFileFields); }

constexpr auto dnsOverridesFields = coding::fields(
    coding::member("hostsEntries", &DNSOverrides::hostsEntries),
    coding::member("hostsNote", &DNSOverrides::hostsNote),
    coding::member("resolverFiles", &DNSOverrides::resolverFiles),
    coding::member("resolverNote", &DNSOverrides::resolverNote));

void to_json(Json& json, const DNSOverrides& value) { coding::encodeFields(json, value, dnsOverridesFields); }
void from_json(const Json& json, DNSOverrides& value) { coding::decodeFields(json, value, dnsOverridesFields); }

}  // namespace vintrel
