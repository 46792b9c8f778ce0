#include "RemoteConsoleKit/Fleet/ConsoleActivity.h"

#include <algorithm>
#include <iterator>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

void ConsoleActivityLog::append(ConsoleActivity entry) {
    entries_.push_back(std::move(entry));
    if (entries_.size() > limit) {
        entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(limit));
    }
}

std::vector<ConsoleActivity> ConsoleActivityLog::entriesFor(const Bytes& macID) const {
    std::vector<ConsoleActivity> found;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(found),
                 [&](const ConsoleActivity& entry) { return entry.macID == macID; });
    return found;
}

bool succeeded(const ConsoleActivity& entry) {
    if (entry.isError) return !*entry.isError;
    const std::string& outcome = entry.outcome;
    return !outcome.starts_with("Failed") && outcome.find("not allowed") == std::string::npos &&
           outcome.find("Nothing was done") == std::string::npos && outcome.find("still running") == std::string::npos;
}

constexpr auto consoleActivityFields = coding::fields(
    coding::member("id", &ConsoleActivity::id),
    coding::member("date", &ConsoleActivity::date),
    coding::member("macID", &ConsoleActivity::macID),
    coding::member("macName", &ConsoleActivity::macName),
    coding::member("event", &ConsoleActivity::event),
    coding::member("outcome", &ConsoleActivity::outcome),
    coding::member("isError", &ConsoleActivity::isError));

void to_json(nlohmann::json& json, const ConsoleActivity& entry) {
    coding::encodeFields(json, entry, consoleActivityFields);
}
void from_json(const nlohmann::json& json, ConsoleActivity& entry) {
    coding::decodeFields(json, entry, consoleActivityFields);
}

void to_json(nlohmann::json& json, const ConsoleActivityLog& log) {
    json = Json::object();
    coding::put(json, "entries", log.entries());
}

void from_json(const nlohmann::json& json, ConsoleActivityLog& log) {
    log = ConsoleActivityLog(coding::required<std::vector<ConsoleActivity>>(json, "entries"));
}

}  // namespace vintrel
