#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VintrelCore/Utilities/RawValues.h"

namespace vintrel {

enum class UtilityCategory { everyday, developer };
enum class UtilityAvailability { available, comingSoon };

template <>
struct RawValues<UtilityCategory> {
    static constexpr CaseTable<UtilityCategory, 2> table{
        {{UtilityCategory::everyday, "Utilities"}, {UtilityCategory::developer, "Developer"}}};
};

template <>
struct RawValues<UtilityAvailability> {
    static constexpr CaseTable<UtilityAvailability, 2> table{
        {{UtilityAvailability::available, "available"}, {UtilityAvailability::comingSoon, "comingSoon"}}};
};

// One of the app's small diagnostic tools, with the texts that present it.
struct UtilityInfo {
    std::string id;  // stable and lower-case; what a selection stores
    std::string name;
    std::string question;
    std::string tagline;
    std::string summary;
    std::string icon;  // a system symbol name
    UtilityCategory category = UtilityCategory::everyday;
    UtilityAvailability availability = UtilityAvailability::available;
    std::vector<std::string> reads;
    std::vector<std::string> permissions;

    bool isAvailable() const { return availability == UtilityAvailability::available; }

    friend bool operator==(const UtilityInfo&, const UtilityInfo&) = default;
};

void to_json(nlohmann::json& json, const UtilityInfo& value);
void from_json(const nlohmann::json& json, UtilityInfo& value);

// The fixed list of tools, in the order they are presented.
namespace UtilityCatalog {
const std::vector<UtilityInfo>& all();
// The entry with exactly this id (not its name), or absent.
std::optional<UtilityInfo> info(std::string_view id);
const UtilityInfo& portVesk();
const UtilityInfo& displayVesk();
const UtilityInfo& usbVesk();
const UtilityInfo& netVesk();
const UtilityInfo& batteryVesk();
const UtilityInfo& sleepVesk();
const UtilityInfo& memoryVesk();
const UtilityInfo& cpuVesk();
const UtilityInfo& fileLockVesk();
const UtilityInfo& processVesk();
const UtilityInfo& diskVesk();
const UtilityInfo& envVesk();
const UtilityInfo& dnsVesk();
const UtilityInfo& soundVesk();
const UtilityInfo& updateVesk();
const UtilityInfo& gpuVesk();
const UtilityInfo& containerVesk();
const UtilityInfo& modelVesk();
}  // namespace UtilityCatalog

// Which tools the user switched off. Its stored form is the sorted list of
// those ids; ids the catalogue no longer knows are kept but count for nothing.
class UtilitySelection {
public:
    explicit UtilitySelection(std::set<std::string> disabled = {}, std::vector<UtilityInfo> catalog = UtilityCatalog::all())
        : disabled_(std::move(disabled)), catalog_(std::move(catalog)) {}
    // From the stored form; absent counts as nothing disabled.
    static UtilitySelection stored(const std::optional<std::vector<std::string>>& storedDisabled,
                                   std::vector<UtilityInfo> catalog = UtilityCatalog::all());

    // A tool that is coming soon is never enabled, whatever the selection says.
    bool isEnabled(std::string_view id) const;
    // Changes nothing and answers false for an id outside the catalogue or a
    // tool that is coming soon.
    bool setEnabled(std::string_view id, bool enabled);

    std::vector<UtilityInfo> enabledUtilities() const;
    std::size_t enabledCount() const { return enabledUtilities().size(); }
    std::size_t availableCount() const;
    std::vector<std::string> storageValue() const;

    const std::set<std::string>& disabled() const { return disabled_; }
    friend bool operator==(const UtilitySelection&, const UtilitySelection&) = default;

private:
    const UtilityInfo* find(std::string_view id) const;

    std::set<std::string> disabled_;
    std::vector<UtilityInfo> catalog_;
};

}  // namespace vintrel
