#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

DesktopNotification alertNotification(const FleetAlert& alert) {
    return DesktopNotification{.identifier = base64::encode(alert.macID) + "/" + std::string(rawValue(alert.kind)),
                               .title = alert.macName,
                               .body = alert.message,
                               .withSound = alert.isCritical()};
}

void ConsoleModel::tick() {
    const Date at = now();
    const bool savingHistories = at.since(lastHistorySave_) >= historySaveInterval;
    // One change per history and tick: recording offline time settles the
    // history too, so only the others need settling before a save.
    for (const auto& [id, watched] : sessions_) {
        if (!watched->status().isOnline() && !watched->isPaused()) {
            watched->updateHistory([&](MacHistory& history) { history.recordOffline(at, at.adding(tickInterval)); });
        } else if (savingHistories) {
            watched->updateHistory([&](MacHistory& history) { history.advance(at); });
        }
    }
    probeLocalNetwork(at);
    evaluateAlerts(at);
    if (savingHistories) {
        lastHistorySave_ = at;
        saveHistoriesInTurn();
    }
}

// Rewriting every Mac's whole month each minute for the few points it
// gained wore a laptop's disk out within months at a thousand Macs. A history
// whose only news is new points waits for its turn instead: one save round in
// `historyWriteRounds` per Mac, the fleet spread evenly over the rounds. What
// it waits with is at most that many minutes of points, all written at quit,
// sign-out and removal like any other; the file meanwhile holds everything
// older, and a load expires and compacts exactly as recording does.
void ConsoleModel::saveHistoriesInTurn() {
    const std::uint64_t round = historySaveRound_++ % historyWriteRounds;
    for (const auto& [id, watched] : sessions_) {
        auto [slot, added] = historyWriteSlots_.try_emplace(id, nextHistoryWriteSlot_);
        if (added) nextHistoryWriteSlot_ = (nextHistoryWriteSlot_ + 1) % historyWriteRounds;
        // Written on the saver's thread: encoding and writing a large fleet's
        // histories would stall the window. A snapshot shares the history's
        // points, so handing it over copies none of them.
        if (slot->second == round) saveHistory(id, *watched);
    }
}

void ConsoleModel::evaluateAlerts(Date at) {
    const std::vector<FleetAlert> raised = evaluator_.evaluate(observations(), rules_, at);
    observations_.clear();  // the vitals' copies go; the room for them stays
    if (evaluator_.active() != alerts_) {
        alerts_ = evaluator_.active();
        emit alertsChanged();
    }
    if (rules_.notify) {
        for (const FleetAlert& alert : raised) environment_.postNotification(alert);
    }
    if (alertHistory_.update(evaluator_.active(), at)) {
        emit alertHistoryChanged();
        saveAlertHistory();
    }
}

void ConsoleModel::clearAlertHistory() {
    alertHistory_.clear();
    alertHistory_.update(alerts_, now());
    emit alertHistoryChanged();
    saveAlertHistory();
}

}  // namespace vintrel
