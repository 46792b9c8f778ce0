#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

DesktopNotification alertNotification(const FleetAlert& alert) {
    return DesktopNotification{.identifier = base64::encode(alert.macID) + "/" + std::string(rawValue(alert.kind)),
                               .title = alert.macName,
                               .body = alert.message,
                               .withSound = alert.isCritical()};
}

namespace {
bool recordsOfflineTime(const MacSession& session) { return !session.status().isOnline() && !session.isPaused(); }
}  // namespace

void ConsoleModel::tick() {
    const Date at = now();
    // Every history closes its bucket at the same instant: filing the closed
    // points and the expiry and compaction that follow are spread over the
    // ticks instead of stalling this one. Each tick files the points of one
    // Mac in `historyFilingTicks`, so none finds as many set aside as it can
    // keep at its next close; the upkeep share and the filing come before
    // this tick's close, which would only have it file what it just set aside.
    tidyHistoriesInTurn();
    const std::vector<MacSession*>& watchedList = sessionsByID();
    fileClosedPointsInTurn(watchedList, historyFilingTurn_++ % historyFilingTicks);
    for (std::size_t i = 0; i < watchedList.size(); ++i) {
        // Fetched a few turns ahead, the sessions' memory arrives while
        // the ones before are recorded instead of each stalling in turn.
        if (i + prefetchAhead < watchedList.size()) watchedList[i + prefetchAhead]->prefetchForTick();
        MacSession* watched = watchedList[i];
        if (recordsOfflineTime(*watched)) {
            watched->updateHistory([&](MacHistory& history) { history.recordOffline(at, at.adding(tickInterval), deferredUpkeep); });
        }
    }
    probeLocalNetwork(at);
    evaluateAlerts(at);
    if (at.since(lastHistorySave_) >= historySaveInterval) {
        // A minute with fewer ticks than steps hands over the rest of its round now.
        saveHistorySteps(at, historySaveSteps);
        lastHistorySave_ = at;
        queueHistorySaveRound();
    }
    saveHistorySteps(at, historySaveStep_ + 1);
}

// Rewriting every Mac's whole month each minute for the few points it
// gained wore a laptop's disk out within months at a thousand Macs. A history
// whose only news is new points waits for its turn instead: one save round in
// `historyWriteRounds` per Mac, the fleet spread evenly over the rounds. What
// it waits with is at most that many minutes of points, all written at quit,
// sign-out and removal like any other; the file meanwhile holds everything
// older, and a load expires and compacts exactly as recording does.
//
// Even a snapshot costs a look at each of a month's blocks, so a round's
// Macs are handed over in `historySaveSteps` steps, one a tick, rather than
// all at the minute's crossing.
void ConsoleModel::queueHistorySaveRound() {
    const std::uint64_t round = historySaveRound_++ % historyWriteRounds;
    // The rounds change only when Macs come or go: walking the fleet and
    // its slots at every minute's crossing was a large share of that tick.
    if (!saveRoundsMade_ || saveRoundsChanges_ != sessionChanges_) {
        saveRounds_.assign(historyWriteRounds, {});
        for (const auto& entry : sessions_) {
            const Bytes& id = entry.first;
            // Slots go round the rounds first, so a small fleet's round is
            // written within the minute's first ticks.
            auto [slot, added] = historyWriteSlots_.try_emplace(id, nextHistoryWriteSlot_);
            if (added) nextHistoryWriteSlot_ = (nextHistoryWriteSlot_ + 1) % (historyWriteRounds * historySaveSteps);
            saveRounds_[slot->second % historyWriteRounds].emplace_back(slot->second / historyWriteRounds, id);
        }
        for (auto& queue : saveRounds_) {
            std::stable_sort(queue.begin(), queue.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        saveRoundsChanges_ = sessionChanges_;
        saveRoundsMade_ = true;
    }
    historySaveQueue_.assign(saveRounds_[round].begin(), saveRounds_[round].end());
    historySaveStep_ = 0;
}

// Hands over the queued histories of the steps before `end`.
void ConsoleModel::saveHistorySteps(Date at, std::uint64_t end) {
    while (!historySaveQueue_.empty() && historySaveQueue_.front().first < end) {
        const auto found = sessions_.find(historySaveQueue_.front().second);
        historySaveQueue_.pop_front();
        if (found == sessions_.end()) continue;
        MacSession& watched = *found->second;
        // Recording offline time settles the history; the others are
        // settled before the save.
        if (!recordsOfflineTime(watched)) watched.updateHistory([&](MacHistory& history) { history.advance(at, deferredUpkeep); });
        // Written on the saver's thread: encoding and writing a large fleet's
        // histories would stall the window. A snapshot shares the history's
        // points, so handing it over copies none of them.
        saveHistory(found->first, watched);
    }
    historySaveStep_ = end;
}

// Filing reaches from each history to its last blocks, one wait on memory
// after another; the whole share's fetches are asked for a step at a time,
// so their waits overlap instead of adding up.
void ConsoleModel::fileClosedPointsInTurn(const std::vector<MacSession*>& watchedList, std::size_t turn) {
    filing_.clear();
    for (std::size_t i = turn; i < watchedList.size(); i += historyFilingTicks) {
        watchedList[i]->prefetchForTick();
        filing_.push_back(watchedList[i]);
    }
    std::erase_if(filing_, [](const MacSession* watched) { return !recordsOfflineTime(*watched); });
    for (int step = 0; step < HistoryPointList::endFetchSteps; ++step) {
        for (const MacSession* watched : filing_) watched->history().prefetchForFiling(step);
    }
    // What a reader sees does not change, so nobody is told.
    for (const MacSession* watched : filing_) watched->history().fileClosedPoint();
}

const std::vector<MacSession*>& ConsoleModel::sessionsByID() {
    if (byIDChanges_ != sessionChanges_) {
        byID_.clear();
        byID_.reserve(sessions_.size());
        for (const auto& entry : sessions_) byID_.push_back(entry.second.get());
        byIDChanges_ = sessionChanges_;
    }
    return byID_;
}

// Every history's upkeep is done within one compaction step of its falling due.
void ConsoleModel::tidyHistoriesInTurn() {
    visitSessionsInTurn(historyUpkeepCursor_, historyUpkeepTicks, [](MacSession& session) {
        if (session.history().hasUpkeepDue()) session.updateHistory([](MacHistory& history) { history.tidy(); });
    });
}

// An even share of the fleet, one of `ticks`, going on after the Mac the last
// share ended with: any `ticks` shares in a row visit every Mac.
void ConsoleModel::visitSessionsInTurn(std::optional<Bytes>& cursor, std::size_t ticks, const std::function<void(MacSession&)>& visit) {
    const std::size_t share = (sessions_.size() + ticks - 1) / ticks;
    if (share == 0) return;
    auto it = cursor ? sessions_.upper_bound(*cursor) : sessions_.begin();
    auto last = it;
    for (std::size_t n = 0; n < share; ++n, ++it) {
        if (it == sessions_.end()) it = sessions_.begin();
        visit(*it->second);
        last = it;
    }
    cursor = last->first;
}

void ConsoleModel::evaluateAlerts(Date at) {
    const std::uint64_t changes = evaluator_.activeChanges();
    const std::vector<FleetAlert> raised = evaluator_.evaluateMembers(fleetMembers(), rules_, at);
    const bool changed = evaluator_.activeChanges() != changes;
    if (changed && evaluator_.active() != alerts_) {
        alerts_ = evaluator_.active();
        emit alertsChanged();
    }
    if (rules_.notify) {
        for (const FleetAlert& alert : raised) environment_.postNotification(alert);
    }
    // Records matched against these very alerts before only need pruning.
    bool recordsChanged = false;
    if (changed || !alertHistoryMatched_) {
        recordsChanged = alertHistory_.update(evaluator_.active(), at);
        alertHistoryMatched_ = true;
    } else {
        recordsChanged = alertHistory_.prune(at);
    }
    if (recordsChanged) {
        emit alertHistoryChanged();
        saveAlertHistory();
    }
}

void ConsoleModel::clearAlertHistory() {
    alertHistory_.clear();
    alertHistory_.update(alerts_, now());
    alertHistoryMatched_ = alerts_ == evaluator_.active();
    emit alertHistoryChanged();
    saveAlertHistory();
}

}  // namespace vintrel
