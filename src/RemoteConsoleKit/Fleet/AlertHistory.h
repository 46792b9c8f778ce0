#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "RemoteConsoleKit/Fleet/FleetAlert.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/Uuid.h"

namespace vintrel {

// One alert from the evaluation that raised it to the one at which it was no
// longer active. The kind is kept as text so that a word this console does not
// know survives reading and writing.
struct AlertRecord {
    Uuid id;
    Bytes macID;
    std::string macName;
    std::string kind;
    std::string message;
    Date started;
    std::optional<Date> ended;
    std::optional<std::string> endNote;

    // The same text as the key of the alert that opened the record.
    std::string key() const { return alertKey(macID, kind); }
    std::optional<FleetAlert::Kind> alertKind() const { return fromRawValue<FleetAlert::Kind>(kind); }
    bool isActive() const { return !ended.has_value(); }
    bool isCritical() const;
    // Seconds from the start to the end, or to `now` while active.
    double duration(Date now) const { return ended.value_or(now).since(started); }

    friend bool operator==(const AlertRecord&, const AlertRecord&) = default;
};

// The alerts of the last 30 days, oldest first.
class AlertHistory {
public:
    static constexpr std::size_t limit = 500;
    static constexpr double retention = 2'592'000;

    AlertHistory() = default;
    // Keeps the last `limit` records of the given ones.
    explicit AlertHistory(std::vector<AlertRecord> records);

    const std::vector<AlertRecord>& records() const { return records_; }

    // Ends the records whose alert is no longer active, opens one for each
    // newly active alert and prunes. True when the records changed.
    bool update(const std::vector<FleetAlert>& active, Date now);
    // True when it dropped records.
    bool prune(Date now);
    void closeOpen(Date at, const std::string& note);
    void remove(const Bytes& macID);
    void clear() { records_.clear(); }

    // Ended records, latest end first; equal ends keep their stored order.
    std::vector<AlertRecord> past() const;
    std::vector<AlertRecord> recordsFor(const Bytes& macID) const;

    // Decoded files are taken whole, even beyond the limit; the next update
    // or prune trims them.
    static AlertHistory fromStoredRecords(std::vector<AlertRecord> records);

    friend bool operator==(const AlertHistory&, const AlertHistory&) = default;

private:
    std::vector<AlertRecord> records_;
};

void to_json(nlohmann::json& json, const AlertRecord& record);
void from_json(const nlohmann::json& json, AlertRecord& record);
void to_json(nlohmann::json& json, const AlertHistory& history);
void from_json(const nlohmann::json& json, AlertHistory& history);

}  // namespace vintrel
