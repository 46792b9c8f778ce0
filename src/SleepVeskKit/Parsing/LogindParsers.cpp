#include "SleepVeskKit/Parsing/LogindParsers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/LooseJSON.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel::LogindParsers {

namespace {

using nlohmann::json;

constexpr const char* systemSleepType = "PreventSystemSleep";
constexpr const char* idleSleepType = "PreventUserIdleSystemSleep";

bool lists(const std::string& what, std::string_view token) {
    for (const std::string& piece : toolText::split(what, ':')) {
        if (piece == token) return true;
    }
    return false;
}

std::string assertionType(const std::string& what, const std::string& mode) {
    if (mode == "block" && lists(what, "sleep")) return systemSleepType;
    if (mode == "block" && lists(what, "idle")) return idleSleepType;
    return what + " (" + mode + ")";
}

// The reply's single argument: {"type": ..., "data": [argument]}.
std::optional<json> argument(const json& reply, std::string_view type) {
    if (!reply.is_object() || LooseJSON::string(reply, "type") != std::string(type)) return std::nullopt;
    const auto data = reply.find("data");
    if (data == reply.end()) return std::nullopt;
    // A method reply carries a list of its arguments; a property, the value itself.
    if (data->is_array() && type.starts_with("a(")) {
        if (data->size() != 1) return std::nullopt;
        return (*data)[0];
    }
    return *data;
}

}  // namespace

std::optional<AssertionReport> inhibitors(std::string_view text) {
    const auto reply = LooseJSON::parse(text);
    if (!reply) return std::nullopt;
    const auto list = argument(*reply, "a(ssssuu)");
    if (!list || !list->is_array()) return std::nullopt;
    AssertionReport report;
    std::int64_t systemCount = 0;
    std::int64_t idleCount = 0;
    for (const json& entry : *list) {
        if (!entry.is_array() || entry.size() != 6 || !entry[0].is_string() || !entry[1].is_string() ||
            !entry[2].is_string() || !entry[3].is_string() || !entry[5].is_number_unsigned()) {
            continue;
        }
        const std::string what = entry[0].get<std::string>();
        const std::string mode = entry[3].get<std::string>();
        SleepAssertion assertion;
        assertion.id = "inhibitor-" + decimalText(static_cast<std::int64_t>(report.assertions.size() + 1));
        assertion.pid = saturatingCast<std::int64_t>(static_cast<double>(entry[5].get<std::uint64_t>()));
        assertion.processName = entry[1].get<std::string>();
        assertion.type = assertionType(what, mode);
        assertion.name = entry[2].get<std::string>();
        assertion.details = {"Inhibits: " + what, "Mode: " + mode};
        if (assertion.type == systemSleepType) ++systemCount;
        if (assertion.type == idleSleepType) ++idleCount;
        report.assertions.push_back(std::move(assertion));
    }
    report.systemStatus = {{systemSleepType, systemCount}, {idleSleepType, idleCount}};
    return report;
}

std::optional<PowerSettings> idleSettings(std::string_view text) {
    const auto replies = LooseJSON::objects(text);
    if (replies.size() != 2) return std::nullopt;
    const auto action = argument(replies[0], "s");
    const auto microseconds = argument(replies[1], "t");
    if (!action || !action->is_string() || !microseconds || !microseconds->is_number_unsigned()) return std::nullopt;
    const std::string idleAction = action->get<std::string>();
    const bool sleeps = idleAction == "suspend" || idleAction == "hibernate" || idleAction == "hybrid-sleep" ||
                        idleAction == "suspend-then-hibernate";
    const std::uint64_t minutes = microseconds->get<std::uint64_t>() / 60000000u;
    PowerSettings settings;
    settings.values["sleep"] = sleeps ? static_cast<std::int64_t>(std::min<std::uint64_t>(minutes, INT64_MAX)) : 0;
    return settings;
}

SleepHistory journalSleepLog(std::string_view text, std::int64_t limit) {
    std::vector<SleepEvent> events;
    for (const json& entry : LooseJSON::objects(text)) {
        const auto message = LooseJSON::text(entry, "MESSAGE");
        const auto microseconds = LooseJSON::uint64(entry, "__REALTIME_TIMESTAMP");
        if (!message || !microseconds) continue;
        std::optional<SleepEventKind> kind;
        std::optional<std::string> reason;
        if (message->starts_with("Entering sleep state") || message->starts_with("Performing sleep operation")) {
            kind = SleepEventKind::sleep;
            const auto open = message->find('\'');
            const auto close = open == std::string::npos ? open : message->find('\'', open + 1);
            if (close != std::string::npos) reason = message->substr(open + 1, close - open - 1);
        } else if (message->starts_with("System returned from sleep") || message->starts_with("System resumed")) {
            kind = SleepEventKind::wake;
        }
        if (!kind) continue;
        const Date date = Date::fromUnix(static_cast<double>(*microseconds) / 1e6);
        events.push_back(SleepEvent::make(date, *kind, reason, std::nullopt, *message, events.size()));
    }
    SleepHistory history;
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    const std::size_t skip = events.size() > keep ? events.size() - keep : 0;
    history.events.assign(events.begin() + static_cast<std::ptrdiff_t>(skip), events.end());
    return history;
}

}  // namespace vintrel::LogindParsers
