#include "RemoteConsoleKit/Fleet/AlertHistory.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {

// An active alert as records are matched to it, by Mac id and kind. Views
// into the alerts: matching runs on every tick over every alert, where
// building a key text for each showed.
struct ActiveKey {
    std::string_view macID;
    std::string_view kind;
    std::size_t alert;
};

std::string_view bytesView(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

bool keyBefore(const ActiveKey& a, const ActiveKey& b) { return std::tie(a.macID, a.kind) < std::tie(b.macID, b.kind); }

}  // namespace

bool AlertRecord::isCritical() const {
    const auto known = alertKind();
    return known == FleetAlert::Kind::memory || known == FleetAlert::Kind::offline;
}

AlertHistory::AlertHistory(std::vector<AlertRecord> records) {
    if (records.size() > limit) {
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(limit));
    }
    records_ = std::move(records);
}

AlertHistory AlertHistory::fromStoredRecords(std::vector<AlertRecord> records) {
    AlertHistory history;
    history.records_ = std::move(records);
    return history;
}

bool AlertHistory::update(const std::vector<FleetAlert>& active, Date now) {
    // Runs on every tick over every active alert: the change is tracked as
    // it happens rather than found by comparing with a copy of the records.
    bool changed = false;
    std::vector<ActiveKey> keys;
    keys.reserve(active.size());
    for (std::size_t i = 0; i < active.size(); ++i) keys.push_back({bytesView(active[i].macID), rawValue(active[i].kind), i});
    std::sort(keys.begin(), keys.end(), keyBefore);

    // Alerts whose record is still open get no new one.
    std::vector<bool> open(active.size(), false);
    for (auto& record : records_) {
        if (!record.isActive()) continue;
        const auto [first, last] = std::equal_range(keys.begin(), keys.end(), ActiveKey{bytesView(record.macID), record.kind, 0}, keyBefore);
        if (first == last) {
            record.ended = now;
            changed = true;
        }
        for (auto key = first; key != last; ++key) open[key->alert] = true;
    }

    for (std::size_t i = 0; i < active.size(); ++i) {
        if (open[i]) continue;
        const FleetAlert& alert = active[i];
        records_.push_back(AlertRecord{
            .id = Uuid::random(),
            .macID = alert.macID,
            .macName = alert.macName,
            .kind = std::string(rawValue(alert.kind)),
            .message = alert.message,
            .started = alert.since,
        });
        changed = true;
    }

    const bool pruned = prune(now);
    return changed || pruned;
}

bool AlertHistory::prune(Date now) {
    const Date cutoff = now.adding(-retention);
    const std::size_t before = records_.size();
    std::erase_if(records_, [&](const AlertRecord& record) { return record.ended && *record.ended < cutoff; });
    if (records_.size() <= limit) return records_.size() != before;

    // Over the cap, ended records go first, oldest by position. Open records
    // are never dropped here: their alert is still active, so the next update
    // would open them again under a new id, on every evaluation, for as long
    // as more alerts than the cap are active.
    std::size_t excess = records_.size() - limit;
    std::erase_if(records_, [&](const AlertRecord& record) {
        if (excess == 0 || record.isActive()) return false;
        --excess;
        return true;
    });
    return records_.size() != before;
}

void AlertHistory::closeOpen(Date at, const std::string& note) {
    for (auto& record : records_) {
        if (record.isActive()) {
            record.ended = at;
            record.endNote = note;
        }
    }
}

void AlertHistory::remove(const Bytes& macID) {
    std::erase_if(records_, [&](const AlertRecord& record) { return record.macID == macID; });
}

std::vector<AlertRecord> AlertHistory::past() const {
    std::vector<AlertRecord> ended;
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(ended),
                 [](const AlertRecord& record) { return !record.isActive(); });
    std::stable_sort(ended.begin(), ended.end(),
                     [](const AlertRecord& a, const AlertRecord& b) { return *a.ended > *b.ended; });
    return ended;
}

std::vector<AlertRecord> AlertHistory::recordsFor(const Bytes& macID) const {
    std::vector<AlertRecord> found;
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(found),
                 [&](const AlertRecord& record) { return record.macID == macID; });
    return found;
}

constexpr auto alertRecordFields = coding::fields(
    coding::member("id", &AlertRecord::id),
    coding::member("macID", &AlertRecord::macID),
    coding::member("macName", &AlertRecord::macName),
    coding::member("kind", &AlertRecord::kind),
    coding::member("message", &AlertRecord::message),
    coding::member("started", &AlertRecord::started),
    coding::member("ended", &AlertRecord::ended),
    coding::member("endNote", &AlertRecord::endNote));

void to_json(nlohmann::json& json, const AlertRecord& record) {
    coding::encodeFields(json, record, alertRecordFields);
}
void from_json(const nlohmann::json& json, AlertRecord& record) {
    coding::decodeFields(json, record, alertRecordFields);
}

void to_json(nlohmann::json& json, const AlertHistory& history) {
    json = Json::object();
    coding::put(json, "records", history.records());
}

void from_json(const nlohmann::json& json, AlertHistory& history) {
    history = AlertHistory::fromStoredRecords(coding::required<std::vector<AlertRecord>>(json, "records"));
}

}  // namespace vintrel
