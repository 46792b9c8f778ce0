#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ContainerVeskKit/Models/ImageModels.h"

// The run-container form: what the user typed, what it means and what is wrong with it.
namespace vintrel::panels {

struct PortDraft {
    std::string host;
    std::string container;
    std::string proto = "tcp";
    friend bool operator==(const PortDraft&, const PortDraft&) = default;
};

inline constexpr std::size_t runPortRowLimit = 16;

// Exactly one of the two is present.
struct RunSheetResult {
    std::optional<ContainerRunOptions> options;
    std::optional<std::string> problem;
    friend bool operator==(const RunSheetResult&, const RunSheetResult&) = default;
};
// The form's own reading of the port fields comes first, so "80a" is a
// number problem while "-5" reaches the range check of the shared rules.
RunSheetResult runSheetResult(std::string_view name, const std::vector<PortDraft>& ports, bool exposeToNetwork);
// A decimal integer with an optional sign, after trimming spaces and tabs.
std::optional<std::int64_t> portNumber(std::string_view text);

bool canAddPort(std::size_t rows);
bool canRun(const RunSheetResult& result, bool actionsAllowed, bool imageBusy);
std::string runSheetTitle(const ImageInfo& image);
std::string runSheetSubtitle(std::string_view macName);
std::string exposureCaption(bool exposeToNetwork, std::string_view macName);

}  // namespace vintrel::panels
