#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DNSVeskKit/Models/DNSConfiguration.h"
#include "DNSVeskKit/Overrides/DNSOverrides.h"
#include "VintrelRemote/App/Sessions/SessionState.h"
#include "VintrelRemote/Views/Theme/ColorThemes.h"

// What the DNS panel shows beside each server and of the local overrides.
namespace vintrel::panels {

// "NOERROR · 2 answers · 14 ms"
std::string answerText(const ServerProbe::Outcome::Answered& answer);

// A server row's last test: nothing, a spinner, or a line with or without an icon.
struct ProbeLook {
    enum class Kind { nothing, running, line };
    Kind kind = Kind::nothing;
    std::string icon;  // empty: the text stands alone
    std::string text;
    PaletteRole role = PaletteRole::good;
    friend bool operator==(const ProbeLook&, const ProbeLook&) = default;
};
ProbeLook probeLook(const std::optional<DNSProbeState>& state);

struct OverrideRow {
    std::string label;
    std::string value;
    friend bool operator==(const OverrideRow&, const OverrideRow&) = default;
};
// The custom hosts lines, then the resolver files.
std::vector<OverrideRow> overrideRows(const DNSOverrides& overrides);
std::string overridesNote(const DNSOverrides& overrides);
inline constexpr std::string_view noOverrides = "No /etc/hosts entries beyond macOS's own, and no /etc/resolver files.";
std::string overridesFailure(std::string_view error);

// "Test all" needs a server to ask and a Mac that answers; "Test" only the latter.
bool testAllEnabled(const DNSConfiguration& config, bool online);

// The domain rows: search domains first, then one per domain resolver.
std::vector<OverrideRow> domainRows(const DNSConfiguration& config);

}  // namespace vintrel::panels
