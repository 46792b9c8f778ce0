/*
 * Judges the run-container form and words its texts, without any state of its own. runSheetResult
 * reads each port row with portNumber, adds the trimmed name and the exposure choice, and lets
 * ImageReference::problem have the last word. The outcome carries either options or a problem, and
 * canRun builds on the presence of options.
 */
#include "VintrelRemote/Views/PanelsView/RunContainerSheetRules.h"

#include <limits>

#include "ContainerVeskKit/Parsing/ImageReference.h"
#include "VintrelCore/Utilities/Text.h"

namespace vintrel::panels {

std::optional<std::int64_t> portNumber(std::string_view field) {
    const std::string digits = text::trimmed(field, text::TrimSet::spacesAndTabs);
    std::size_t at = 0;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        at = 1;
    }
    // Catches an empty or blank field and a lone sign, none of which holds a digit.
    if (at == digits.size()) return std::nullopt;
    // Accumulated as a negative number so that the most negative value fits.
    std::int64_t value = 0;
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    for (; at < digits.size(); ++at) {
        const char c = digits[at];
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Tests before multiplying, as signed overflow is undefined. The division rounds toward
        // zero: at -922337203685477580 a further 8 still fits and gives the lowest value, while a
        // 9 makes the bound -922337203685477579 and is refused.
        if (value < (lowest + digit) / 10) return std::nullopt;
        // "80" runs 0, -8, -80 and is negated to 80 at the end.
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The lowest value has no positive counterpart, so 9223372036854775808 is refused without a
    // minus sign and accepted with one.
    if (value == lowest) return std::nullopt;
    return -value;
}

RunSheetResult runSheetResult(std::string_view name, const std::vector<PortDraft>& ports, bool exposeToNetwork) {
    static constexpr std::string_view numberProblem = "Enter a number for every port, or remove the row.";
    ContainerRunOptions options;
    for (const auto& draft : ports) {
        const auto host = portNumber(draft.host);
        // The container field is read only once the host field is a number; either failure gives
        // the same sentence, and the first bad row ends the reading.
        const auto container = host ? portNumber(draft.container) : std::nullopt;
        if (!host || !container) return {std::nullopt, std::string(numberProblem)};
        options.ports.push_back({*host, *container, draft.proto});
    }
    // A name of only spaces and tabs counts as no name, and options.name stays as it was
    // constructed.
    if (auto trimmedName = text::trimmed(name, text::TrimSet::spacesAndTabs); !trimmedName.empty()) options.name = std::move(trimmedName);
    options.exposeToNetwork = exposeToNetwork;
    if (auto problem = ImageReference::problem(options)) return {std::nullopt, std::move(problem)};
    return {std::move(options), std::nullopt};
}

// With 15 rows a sixteenth may be added; with 16 the answer is no.
bool canAddPort(std::size_t rows) { return rows < runPortRowLimit; }

bool canRun(const RunSheetResult& result, bool actionsAllowed, bool imageBusy) {
    return result.options.has_value() && actionsAllowed && !imageBusy;
}

std::string runSheetTitle(const ImageInfo& image) { return "Run " + image.displayName(); }

std::string runSheetSubtitle(std::string_view macName) {
    return "Starts a detached container from this image on " + std::string(macName) +
           ". Nothing is pulled, and no volumes, environment variables or extra privileges are added.";
}

std::string exposureCaption(bool exposeToNetwork, std::string_view macName) {
    if (exposeToNetwork) return "Other devices on the network can reach these ports.";
    return "Only apps on " + std::string(macName) + " itself can reach these ports.";
}

}  // namespace vintrel::panels
