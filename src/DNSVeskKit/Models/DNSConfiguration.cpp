#include "DNSVeskKit/Models/DNSConfiguration.h"

#include <algorithm>
#include <set>

#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel {

namespace {
std::string joined(const std::vector<std::string>& pieces) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) out += (i == 0 ? "" : ", ") + pieces[i];
    return out;
}

std::vector<DNSResolver> ofKind(const std::vector<DNSResolver>& resolvers, DNSResolver::Kind kind) {
    std::vector<DNSResolver> out;
    std::copy_if(resolvers.begin(), resolvers.end(), std::back_inserter(out), [kind](const auto& r) { return r.kind() == kind; });
    return out;
}
}  // namespace

DNSResolver::Kind DNSResolver::kind() const {
    if (options && text::lowercased(*options).find("mdns") != std::string::npos) return Kind::multicast;
    if (domain) return Kind::domainSpecific;
    return Kind::standard;
}

std::optional<bool> DNSResolver::isReachable() const {
    if (!reachability) return std::nullopt;
    return text::lowercased(*reachability).find("not") == std::string::npos;
}

std::optional<DNSResolver> DNSConfiguration::primary() const {
    for (const auto& resolver : resolvers) {
        if (resolver.kind() == DNSResolver::Kind::standard && !resolver.nameservers.empty()) return resolver;
    }
    return std::nullopt;
}

std::vector<std::string> DNSConfiguration::activeServers() const {
    const auto chosen = primary();
    return chosen ? chosen->nameservers : std::vector<std::string>{};
}

std::vector<std::string> DNSConfiguration::searchDomains() const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& resolver : resolvers) {
        for (const auto& domain : resolver.searchDomains) {
            if (seen.insert(domain).second) out.push_back(domain);
        }
    }
    return out;
}

std::vector<DNSResolver> DNSConfiguration::domainResolvers() const { return ofKind(resolvers, DNSResolver::Kind::domainSpecific); }

std::vector<DNSResolver> DNSConfiguration::multicastResolvers() const { return ofKind(resolvers, DNSResolver::Kind::multicast); }

std::string DNSConfiguration::copyText() const {
    const auto chosen = primary();
    const auto servers = activeServers();
    std::string out = "DNS servers in use: " + (servers.empty() ? std::string("none") : joined(servers));
    if (chosen && chosen->interface) out += "\nInterface: " + *chosen->interface;
    const auto domains = searchDomains();
    if (!domains.empty()) out += "\nSearch domains: " + joined(domains);
    for (const auto& resolver : domainResolvers()) out += "\n" + resolver.domain.value_or("") + ": " + joined(resolver.nameservers);
    return out;
}

constexpr auto dnsResolverFields = coding::fields(
    coding::member("id", &DNSResolver::id),
    coding::member("number", &DNSResolver::number),
    coding::member("nameservers", &DNSResolver::nameservers),
    coding::member("domain", &DNSResolver::domain),
    coding::member("searchDomains", &DNSResolver::searchDomains),
    coding::member("interface", &DNSResolver::interface),
    coding::member("options", &DNSResolver::options),
    coding::member("timeoutSeconds", &DNSResolver::timeoutSeconds),
    coding::member("flags", &DNSResolver::flags),
    coding::member("reachability", &DNSResolver::reachability),
    coding::member("order", &DNSResolver::order),
    coding::member("isScoped", &DNSResolver::isScoped));

void to_json(Json& json, const DNSResolver& value) { coding::encodeFields(json, value, dnsResolverFields); }
void from_json(const Json& json, DNSResolver& value) { coding::decodeFields(json, value, dnsResolverFields); }

constexpr auto dnsConfigurationFields = coding::fields(
    coding::member("resolvers", &DNSConfiguration::resolvers),
    coding::member("scopedResolvers", &DNSConfiguration::scopedResolvers));

void to_json(Json& json, const DNSConfiguration& value) { coding::encodeFields(json, value, dnsConfigurationFields); }
void from_json(const Json& json, DNSConfiguration& value) { coding::decodeFields(json, value, dnsConfigurationFields); }

}  // namespace vintrel
