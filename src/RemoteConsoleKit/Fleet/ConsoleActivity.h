#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/Uuid.h"

namespace vintrel {

// One action the console took on a Mac.
struct ConsoleActivity {
    Uuid id;
    Date date;
    Bytes macID;
    std::string macName;  // as the Mac was named when the entry was made
    std::string event;
    std::string outcome;
    // Whether the action ended in an error, as its banner showed it. Entries
    // written before this was kept have none.
    std::optional<bool> isError;

    friend bool operator==(const ConsoleActivity&, const ConsoleActivity&) = default;
};

// Whether the entry is shown as a success. The outcome's words decide only
// for entries without a kind: they let refusals such as "Nothing done: …"
// through, which the kind does not.
bool succeeded(const ConsoleActivity& entry);

// The actions the console took, oldest first. An append keeps the newest
// `limit`; a log built from a file may hold more until its next append.
class ConsoleActivityLog {
public:
    static constexpr std::size_t limit = 500;

    ConsoleActivityLog() = default;
    explicit ConsoleActivityLog(std::vector<ConsoleActivity> entries) : entries_(std::move(entries)) {}

    const std::vector<ConsoleActivity>& entries() const { return entries_; }
    void append(ConsoleActivity entry);
    std::vector<ConsoleActivity> entriesFor(const Bytes& macID) const;

    friend bool operator==(const ConsoleActivityLog&, const ConsoleActivityLog&) = default;

private:
    std::vector<ConsoleActivity> entries_;
};

void to_json(nlohmann::json& json, const ConsoleActivity& entry);
void from_json(const nlohmann::json& json, ConsoleActivity& entry);
void to_json(nlohmann::json& json, const ConsoleActivityLog& log);
void from_json(const nlohmann::json& json, ConsoleActivityLog& log);

}  // namespace vintrel
