/*
 * Creates, orders, connects and drops the sessions behind the paired Macs, and feeds them their
 * saved histories. session() makes a session on first request and asks the loader for its history,
 * which deliverHistories later hands over if its ticket is still current. Connecting and history
 * delivery work through queues in short turns on the event loop, and both stand still while
 * slicedWorkHold_ is set. Adding or dropping a session raises sessionChanges_, which makes
 * sessionsInOrder rebuild its cached list. Code that may create many sessions runs inside a batch,
 * so sessionsChanged is emitted once at the end.
 */
#include <QElapsedTimer>

#include <iterator>

#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

bool listsNearby(const std::vector<NearbyMac>& nearby, const std::string& serviceName) {
    return std::any_of(nearby.begin(), nearby.end(), [&](const NearbyMac& mac) { return mac.serviceName == serviceName; });
}

}  // namespace

SessionEnvironment ConsoleModel::sessionEnvironment() {
    return SessionEnvironment{.clock = environment_.clock,
                              .connector = environment_.connector,
                              .log = environment_.log->sink(),
                              .refreshInterval = environment_.refreshInterval};
}

std::optional<SessionWorkspace> ConsoleModel::sessionWorkspace() const {
    if (!workspace_) return std::nullopt;
    return SessionWorkspace{workspace_->workspaceID, workspace_->identity, workspace_->chain};
}

// Returns the existing session for this Mac or builds one. sessions_ owns it, so the reference
// holds until dropSession takes the session out. A new session is not connected here.
MacSession& ConsoleModel::session(const PairedMac& mac) {
    if (const auto found = sessions_.find(mac.id()); found != sessions_.end()) return *found->second;

    QPointer<ConsoleModel> weak(this);
    // The callbacks hop onto the event loop, so their effect comes after
    // the session's current step, and do nothing once the model is gone.
    auto onConnected = [weak](const Bytes& macID) {
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, macID] {
                if (!weak) return;
                weak->paired_.markConnected(macID, weak->now());
                emit weak->pairedChanged();
                weak->save();
            },
            Qt::QueuedConnection);
    };
    // The id is captured because this callback receives just the claim, while the model's onClaim
    // also needs to know which Mac sent it.
    auto onClaim = [weak, macID = mac.id()](const MacClaim& claim) {
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, macID, claim] {
                if (weak && weak->onClaim) weak->onClaim(macID, claim);
            },
            Qt::QueuedConnection);
    };
    auto onAction = [weak](const Bytes& macID, const std::string& event, const std::string& outcome, bool isError) {
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, macID, event, outcome, isError] {
                if (weak) weak->logAction(macID, event, outcome, isError);
            },
            Qt::QueuedConnection);
    };
    // The history comes later, read off the main thread (loadHistory below).
    auto session = std::make_unique<MacSession>(mac, identity_, MacHistory(), onConnected, onClaim, onAction,
                                                sessionEnvironment());
    MacSession* made = session.get();
    // Workspace, revocations, relay and the nearby checks are set before the session enters
    // sessions_, so code that finds it there gets one that is fully set up.
    made->setWorkspace(sessionWorkspace());
    made->setRevocations(revocations_);
    made->setRelay(relay_);
    QPointer<MacSession> weakSession(made);
    made->setIsNearby([weak, weakSession] {
        return weak && weakSession && listsNearby(weak->nearby_, weakSession->mac().serviceName);
    });
    made->setAwaitNearby([weak, weakSession] { return awaitNearby(weak, weakSession); });
    // Live means that the session is focused, the app is active and the last input is less than
    // idleAfter old. All three are read when asked, so nothing has to be pushed to the session
    // when one changes.
    made->setIsLive([weak, weakSession] {
        if (!weak || !weakSession) return true;
        return weakSession->isFocused() && weak->appActive_ && weak->now().since(weak->lastInput_) < idleAfter;
    });
    sessions_.emplace(mac.id(), std::move(session));
    ++sessionChanges_;
    sessionViews_[mac.id()] = made;
    loadHistory(mac.id());
    // Inside a batch the signal is only noted, and endSessionBatch emits it.
    if (sessionBatch_ > 0) {
        sessionsPending_ = true;
    } else {
        emit sessionsChanged();
    }
    return *made;
}

// Batches nest, since a batch may itself call sessionsInOrder. With a depth of 2 the inner end
// brings it to 1 and returns; the outer end brings it to 0 and emits once, provided a session was
// added. Each call must match one beginSessionBatch.
void ConsoleModel::endSessionBatch() {
    if (--sessionBatch_ > 0 || !sessionsPending_) return;
    sessionsPending_ = false;
    emit sessionsChanged();
}

void ConsoleModel::loadHistory(const Bytes& macID) {
    std::function<void()> before;
    // A Mac with no entry here has not been dropped during this run and is read straight away. An
    // entry of true means its history was deleted with it, false that the history was kept and
    // saved.
    if (const auto dropped = droppedSessions_.find(macID); dropped != droppedSessions_.end()) {
        // Its file went with it, or is about to: the history starts empty.
        if (dropped->second) return;
        // Saves of its earlier session may still be queued: read after them.
        before = [this] { saver_.waitUntilIdle(); };
    }
    // A newer request replaces the older ticket. If tickets 7 and 8 were given out for the same
    // Mac, the map holds 8 and the result carrying 7 is discarded on arrival.
    const std::uint64_t ticket = ++nextHistoryTicket_;
    historyTickets_[macID] = ticket;
    loader_.load(macID, ticket, now(), std::move(before));
}

// Hands finished reads to their sessions. With all set, both the hold and the time limit are
// ignored and the queue is emptied before returning.
void ConsoleModel::deliverHistories(bool all) {
    std::vector<HistoryLoader::Result> taken = loader_.take();
    // Moved into the model's own queue before the hold is checked, so results taken from the
    // loader during a hold wait there instead of being lost.
    std::move(taken.begin(), taken.end(), std::back_inserter(arrivedHistories_));
    if (slicedWorkHold_ && !all) return;
    // A burst of histories is handed over a few milliseconds at a time, so
    // the window keeps drawing between them.
    QElapsedTimer spent;
    spent.start();
    // The time is checked between histories, not within one, so a turn can overrun by as long as
    // the last history takes.
    while (!arrivedHistories_.empty() && (all || spent.elapsed() < turnSlice)) {
        HistoryLoader::Result result = std::move(arrivedHistories_.front());
        arrivedHistories_.pop_front();
        const auto ticket = historyTickets_.find(result.macID);
        // No ticket means the Mac was dropped or its history cleared since the read was asked for;
        // a different ticket means a later read has replaced it.
        if (ticket == historyTickets_.end() || ticket->second != result.ticket) continue;
        historyTickets_.erase(ticket);
        noteUnreadable(result.loaded.unreadable);
        const auto found = sessions_.find(result.macID);
        if (found == sessions_.end()) continue;
        const Date at = now();
        // The session may have recorded entries of its own since it was made, so the loaded
        // history is merged into them rather than put in their place.
        found->second->updateHistory([&](MacHistory& history) { history.adoptEarlier(result.loaded.history, at); });
    }
    // What is left over gets another turn, queued behind the events already waiting.
    if (!arrivedHistories_.empty()) {
        QMetaObject::invokeMethod(this, [this] { deliverHistories(); }, Qt::QueuedConnection);
    }
}

void ConsoleModel::waitForHistoryLoads() {
    loader_.waitUntilIdle();
    deliverHistories(true);
}

void ConsoleModel::saveHistory(const Bytes& macID, const MacSession& session) {
    // A session starts with an empty history. Saving it before its file has been read and merged
    // would write a snapshot without the earlier entries.
    if (historyArrived(macID)) saver_.save(macID, session.history().snapshot());
}

QCoro::Task<> ConsoleModel::awaitNearby(QPointer<ConsoleModel> self, QPointer<MacSession> session) {
    CancelToken never;
    for (;;) {
        if (!self || !session || !self->browserStarted_) co_return;
        if (self->now().since(*self->browserStarted_) >= nearbyWait) co_return;
        if (listsNearby(self->nearby_, session->mac().serviceName)) co_return;
        Clock& clock = *self->environment_.clock;
        co_await cancellableSleep(clock, never, 0.1);
    }
}

std::vector<MacSession*> ConsoleModel::orderedSessions() { return sessionsInOrder(); }

// Gives the sessions in the order of the paired list, creating those that do not exist yet. The
// result is the model's own cached vector, which a later call may refill, so a caller that keeps
// it longer should use the copy from orderedSessions.
const std::vector<MacSession*>& ConsoleModel::sessionsInOrder() {
    const std::vector<PairedMac>& macs = paired_.macs();
    // Comparing each session with its Mac on every call reached into two
    // thousand sessions each tick just to learn that nothing had moved.
    if (inOrderMade_ && inOrderChanges_ == sessionChanges_ && inOrderStamp_ == paired_.orderStamp()) return inOrder_;
    inOrder_.clear();
    inOrder_.reserve(macs.size());
    beginSessionBatch();
    for (const auto& mac : macs) inOrder_.push_back(&session(mac));
    // Taken before the batch ends: what its signal's receivers change is
    // found out next time.
    inOrderChanges_ = sessionChanges_;
    inOrderStamp_ = paired_.orderStamp();
    inOrderMade_ = true;
    endSessionBatch();
    return inOrder_;
}

// Counts without creating sessions: a paired Mac that has none yet is simply not online.
std::size_t ConsoleModel::onlineCount() const {
    std::size_t online = 0;
    for (const PairedMac& mac : paired_.macs()) {
        const auto found = sessionViews_.find(mac.id());
        if (found != sessionViews_.end() && found->second->status().isOnline()) ++online;
    }
    return online;
}

void ConsoleModel::updateAccess(Date, bool connectingAll) {
    // A copy: creating a session may not change the list, but a callback might.
    const std::vector<PairedMac> macs = paired_.macs();
    // A thousand Macs appear as one change, not a thousand.
    beginSessionBatch();
    for (const auto& mac : macs) session(mac);
    endSessionBatch();
    if (!connectingAll) return;
    // If ids were already waiting, a later turn is queued or releaseSlicedWork will start one, and
    // starting another would run two chains over the same queue.
    const bool idle = waitingToConnect_.empty();
    // Ids are queued rather than pointers, because a session can be dropped before its turn comes.
    for (const auto& mac : macs) waitingToConnect_.push_back(mac.id());
    if (idle) connectWaiting();
}

void ConsoleModel::connectWaiting() {
    // Returning keeps the queue as it is; releaseSlicedWork calls this again once the hold ends.
    if (slicedWorkHold_) return;
    QElapsedTimer spent;
    spent.start();
    while (!waitingToConnect_.empty() && spent.elapsed() < turnSlice) {
        const Bytes macID = std::move(waitingToConnect_.front());
        waitingToConnect_.pop_front();
        // Removed or paused since: left as it is.
        const auto found = sessions_.find(macID);
        if (found != sessions_.end() && !found->second->isPaused()) found->second->connect();
    }
    if (!waitingToConnect_.empty()) {
        QMetaObject::invokeMethod(this, [this] { connectWaiting(); }, Qt::QueuedConnection);
    }
}

// Stops connecting and history delivery until releaseSlicedWork is called. The scheduled call
// releases the hold after slicedWorkHeldAtMost if nothing else has, so the queues cannot stay
// stopped. A second call during a hold does not extend it.
void ConsoleModel::holdSlicedWork() {
    if (slicedWorkHold_) return;
    QPointer<ConsoleModel> weak = this;
    slicedWorkHold_ = environment_.clock->schedule(slicedWorkHeldAtMost, [weak] {
        if (weak) weak->releaseSlicedWork();
    });
}

void ConsoleModel::releaseSlicedWork() {
    if (!slicedWorkHold_) return;
    // The member is emptied before cancelling, so a further release returns at the check above,
    // and the two queued calls below no longer see a hold.
    std::exchange(slicedWorkHold_, nullptr)->cancel();
    // In turns of their own, after the one that drew.
    QMetaObject::invokeMethod(this, [this] { connectWaiting(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, [this] { deliverHistories(); }, Qt::QueuedConnection);
}

void ConsoleModel::logAction(const Bytes& macID, const std::string& event, const std::string& outcome, bool isError) {
    const auto mac = paired_.mac(macID);
    activity_.append(ConsoleActivity{.id = Uuid::random(),
                                     .date = now(),
                                     .macID = macID,
                                     .macName = mac ? mac->name() : "Mac",
                                     .event = event,
                                     .outcome = outcome,
                                     .isError = isError});
    emit activityChanged();
    saveFile(activityFile_, activity_);
}

// Describes the unpaused sessions for one tick. Entries point at the session's id and vitals
// instead of copying them, so they must not be used after a session is dropped or its vitals are
// replaced. The next call overwrites the same vector.
const std::vector<FleetMember>& ConsoleModel::fleetMembers() {
    // Filled in place, names included: a fresh list each tick was a large
    // fleet's allocation, its pages faulted in again every time.
    std::size_t count = 0;
    for (MacSession* watched : sessionsInOrder()) {
        if (watched->isPaused()) continue;
        // Old entries are overwritten from the front and the vector grows when they run out. With
        // five entries from last time and three sessions now, three are refilled and the resize
        // below drops two.
        if (count == members_.size()) members_.emplace_back();
        FleetMember& member = members_[count++];
        const auto& vitals = watched->vitals();
        member.macID = &watched->id();
        member.serial = watched->serial();
        member.macName = watched->mac().name();
        member.isOnline = watched->status().isOnline();
        member.vitals = vitals ? &*vitals : nullptr;
    }
    members_.resize(count);
    return members_;
}

std::vector<MacSession*> ConsoleModel::macSessions(const std::optional<MacGroup>& group) {
    std::vector<MacSession*> list;
    const MacGroupOwners owners(groups_);
    for (MacSession* member : orderedSessions()) {
        const MacGroup* holder = owners.groupFor(member->id());
        // Without a group this picks the Macs that belong to none, not all Macs.
        const bool matches = group ? (holder && holder->id == group->id) : holder == nullptr;
        if (matches) list.push_back(member);
    }
    return list;
}

std::vector<NearbyMac> ConsoleModel::unpairedNearby() const {
    std::set<std::string> pairedNames;
    for (const auto& mac : paired_.macs()) pairedNames.insert(mac.serviceName);
    std::vector<NearbyMac> list;
    for (const auto& nearby : nearby_) {
        if (!pairedNames.contains(nearby.serviceName)) list.push_back(nearby);
    }
    return list;
}

// Moves relayed Macs that have just appeared nearby onto the local network. A Mac also listed in
// previous is skipped, which leaves it to probeLocalNetwork.
void ConsoleModel::nearbyChangedFrom(const std::vector<NearbyMac>& previous) {
    std::set<std::string> before;
    for (const auto& mac : previous) before.insert(mac.serviceName);
    const Date at = now();
    for (MacSession* relayed : relayedNearby()) {
        QPointer<MacSession> guard(relayed);
        if (before.contains(relayed->mac().serviceName)) continue;
        const auto tried = localNetworkTried_.find(relayed->id());
        // This uses the time record shared with the probes but its own interval, so a Mac that
        // keeps vanishing and reappearing is not reconnected at each appearance.
        if (tried != localNetworkTried_.end() && at.since(tried->second) < nearbyMoveInterval) continue;
        localNetworkTried_[relayed->id()] = at;
        log(LogLevel::info, relayed->mac().name(), "Reconnecting: it is on the local network now, moving it off the relay.");
        relayed->disconnect(false);
        // Disconnecting can set off work that deletes the session, so the guard is checked before
        // it is used again.
        if (guard) relayed->connect();
    }
}

// Ends a Mac's session and cancels its pending history read. deletingHistory decides whether the
// history is saved one last time or its waiting saves are forgotten. The notes about reads and
// saves are updated even when the Mac has no session.
void ConsoleModel::dropSession(const Bytes& macID, bool deletingHistory) {
    if (const auto found = sessions_.find(macID); found != sessions_.end()) {
        found->second->disconnect(false);
        // A history that stays (sign-out keeps the files) is written as it
        // is now: its turn among the paced saves would never come.
        if (!deletingHistory) {
            const Date at = now();
            // Watching is stopped first, so that the saved snapshot includes its end.
            found->second->updateHistory([&](MacHistory& history) { history.stopWatching(at); });
            saveHistory(macID, *found->second);
        }
        // Ownership is taken out before the erase, which would otherwise destroy the session on
        // the spot. The signal comes after both maps are updated, so its receivers no longer find
        // the session there.
        std::unique_ptr<MacSession> gone = std::move(found->second);
        sessions_.erase(found);
        ++sessionChanges_;
        sessionViews_.erase(macID);
        emit sessionsChanged();
        // Its tasks may still be finishing on the event loop.
        gone.release()->deleteLater();
    }
    // A late history of this Mac is dropped when it arrives.
    historyTickets_.erase(macID);
    if (historyWriteSlots_.erase(macID) > 0) ++sessionChanges_;
    // loadHistory reads this if the Mac gets a session again: true starts it empty, false makes
    // the read wait for queued saves.
    droppedSessions_[macID] = deletingHistory;
    if (deletingHistory) saver_.forget(macID);
}

}  // namespace vintrel

namespace vintrel {

void ConsoleModel::clearAllHistory() {
    // Goes by the paired list rather than by sessions, so a Mac without a session also has its
    // pending read dropped and its saver entry forgotten.
    for (const PairedMac& mac : paired_.macs()) clearHistory(mac.id());
}

}  // namespace vintrel
