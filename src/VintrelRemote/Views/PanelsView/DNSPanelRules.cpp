/*
 * Chooses the words, icons and colour roles of the DNS panel from the models alone, with no
 * session or Qt types. DNSPanelModel calls these functions and copies their results into maps for
 * QML.
 */
#include "VintrelRemote/Views/PanelsView/DNSPanelRules.h"

#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/Views/PanelsView/PanelJoin.h"

namespace vintrel::panels {

// Only a count of exactly 1 stays singular: status NXDOMAIN with 0 answers and no query time gives
// "NXDOMAIN · 0 answers".
std::string answerText(const ServerProbe::Outcome::Answered& answer) {
    std::string text = answer.status + std::string(middleDot) + decimalText(answer.answers) + " answer";
    if (answer.answers != 1) text += "s";
    if (answer.queryMilliseconds) text += std::string(middleDot) + decimalText(*answer.queryMilliseconds) + " ms";
    return text;
}

ProbeLook probeLook(const std::optional<DNSProbeState>& state) {
    using Kind = ProbeLook::Kind;
    if (!state) return {};
    switch (state->kind) {
    case DNSProbeState::Kind::running: return {Kind::running, {}, {}, PaletteRole::textSecondary};
    case DNSProbeState::Kind::failed: return {Kind::line, {}, state->error, PaletteRole::warning};
    case DNSProbeState::Kind::done: break;
    }
    // A finished test that carries no probe looks the same as a server never tested.
    if (!state->probe) return {};
    const auto& outcome = state->probe->outcome;
    if (const auto* answer = outcome.answeredValue()) {
        // The status alone decides the colour: NOERROR with 0 answers is still good, while any
        // other status is a warning although the server did reply.
        if (answer->status == "NOERROR") return {Kind::line, "checkmark.circle.fill", answerText(*answer), PaletteRole::good};
        return {Kind::line, "exclamationmark.triangle.fill", answerText(*answer), PaletteRole::warning};
    }
    if (const auto* reason = outcome.unavailableReason()) return {Kind::line, {}, *reason, PaletteRole::warning};
    // Reached when the outcome is neither an answer nor an unavailable reason, so the two checks
    // above must come first.
    return {Kind::line, "xmark.circle.fill", "No answer", PaletteRole::critical};
}

std::vector<OverrideRow> overrideRows(const DNSOverrides& overrides) {
    std::vector<OverrideRow> rows;
    for (const auto& entry : overrides.customHostsEntries()) {
        rows.push_back({"/etc/hosts line " + decimalText(entry.line),
                        joinedWith(entry.names, " ") + " \u2192 " + entry.address});
    }
    // The port belongs to the file and is written once after the whole list: nameservers a and b
    // with port 5353 read "a, b port 5353".
    for (const auto& file : overrides.resolverFiles) {
        std::string value = file.nameservers.empty() ? std::string("no nameserver") : joinedWith(file.nameservers, ", ");
        if (file.port) value += " port " + decimalText(*file.port);
        rows.push_back({"/etc/resolver/" + file.domain, value});
    }
    return rows;
}

std::string overridesNote(const DNSOverrides& overrides) {
    return overrides.hasOverrides() ? "In effect" : "None";
}

std::string overridesFailure(std::string_view error) {
    return "Local overrides (/etc/hosts, /etc/resolver): " + std::string(error);
}

bool testAllEnabled(const DNSConfiguration& config, bool online) { return online && !config.activeServers().empty(); }

// All search domains share one row, left out when there are none. DNSPanelModel::domains() counts
// on that row being first when it places the dividers. A resolver without a domain keeps its row
// with an empty label.
std::vector<OverrideRow> domainRows(const DNSConfiguration& config) {
    std::vector<OverrideRow> rows;
    if (const auto domains = config.searchDomains(); !domains.empty()) rows.push_back({"Search domains", joinedWith(domains, ", ")});
    for (const auto& resolver : config.domainResolvers()) {
        rows.push_back({resolver.domain.value_or(""), joinedWith(resolver.nameservers, ", ")});
    }
    return rows;
}

}  // namespace vintrel::panels
