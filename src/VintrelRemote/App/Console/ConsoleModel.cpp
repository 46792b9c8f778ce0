/*
 * Holds the console's state in memory, loads it from the data folder at construction and announces
 * changes through signals. Setters store the new value before signalling, and those for groups and
 * rules also save their file and report the change for syncing. The paired list is written at a
 * limited pace through the saver, while sessions are brought in line with it separately. Quitting
 * goes through saveAll(), which closes what is open and blocks until the saver is idle.
 */
#include "VintrelRemote/App/Console/ConsoleModel.h"

#include "Platform/Preferences/Preferences.h"
#include "RemoteConsoleKit/Storage/PrivateFile.h"
#include "VintrelCore/Utilities/Base64.h"

#include <QStringList>

#include <algorithm>
#include <thread>

namespace vintrel {

namespace {

// A few cores read the files at start-up; the rest stay with the window.
unsigned historyReaders() { return std::clamp(std::thread::hardware_concurrency() / 2, 1U, 4U); }

}  // namespace

// The members after environment_ read the moved-in copy, not the parameter, so environment_ has to
// be initialised first. The loader's callback only posts to the model with a queued call, so
// deliverHistories() runs from the event loop of the model's thread and not on a reader. The
// number of readers is half the hardware threads, kept between 1 and 4: 16 threads give 4, and an
// unknown count of 0 gives 1.
ConsoleModel::ConsoleModel(ConsoleEnvironment environment, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      lastInput_(environment_.clock->now()),
      tunnels_(std::make_unique<TunnelManager>(environment_.log->sink(), *environment_.clock)),
      store_(std::make_shared<FilePairedMacStore>(environment_.folder, [clock = environment_.clock] { return clock->now(); })),
      activityFile_(environment_.folder, "activity-log.json"),
      rulesFile_(environment_.folder, "alert-rules.json"),
      alertHistoryFile_(environment_.folder, "alert-history.json"),
      groupsFile_(environment_.folder, "mac-groups.json"),
      saver_(HistoryStore(privateFile::joined(environment_.folder, "History"))),
      loader_(saver_.store(), [this] { QMetaObject::invokeMethod(this, [this] { deliverHistories(); }, Qt::QueuedConnection); },
              historyReaders(), environment_.historyRead),
      lastHistorySave_(environment_.clock->now()) {
    const Date at = now();
    if (const Preferences* preferences = environment_.preferences) {
        for (const QString& kind : preferences->value(QString::fromLatin1(takeBackKey)).toStringList()) {
            takeBack_.insert(kind.toStdString());
        }
    }
    auto groups = groupsFile_.load(at);
    noteUnreadable(groups.unreadable);
    // An unreadable group or rule file leaves the defaults in memory, and its kind is also passed
    // to holdBack. The alert history and the activity log below are only noted in the log.
    if (groups.unreadable) holdBack(ConsoleSync::Kind::macGroup);
    if (groups.value) groups_ = std::move(*groups.value);
    auto rules = rulesFile_.load(at);
    noteUnreadable(rules.unreadable);
    if (rules.unreadable) holdBack(ConsoleSync::Kind::alertRules);
    if (rules.value) rules_ = *rules.value;
    auto history = alertHistoryFile_.load(at);
    noteUnreadable(history.unreadable);
    if (history.value) alertHistory_ = std::move(*history.value);
    // The same reset that setAlertHistory() makes when it replaces the history.
    alertHistoryMatched_ = false;
    auto activity = activityFile_.load(at);
    noteUnreadable(activity.unreadable);
    if (activity.value) activity_ = std::move(*activity.value);
}

// writePairedNow() hands the saver its own copy of the list. The saver is still there at this
// point, because members are destroyed only after this body has run.
ConsoleModel::~ConsoleModel() {
    // A change still waiting for its write is not lost with the model.
    if (pairedWrite_) writePairedNow();
    // These callbacks are cancelled while the sessions and views still exist.
    if (ticker_) ticker_->cancel();
    if (networkSettle_) networkSettle_->cancel();
    if (slicedWorkHold_) slicedWorkHold_->cancel();
    // Sessions go before the saver finishes its queue.
    sessionViews_.clear();
    sessions_.clear();
}

void ConsoleModel::log(LogLevel level, const std::string& source, const std::string& message) {
    if (environment_.log) environment_.log->add(level, source, message);
}

// A file still in place is never saved over: its store refuses that itself.
void ConsoleModel::noteUnreadable(const std::optional<UnreadableFile>& unreadable) {
    if (!unreadable) return;
    log(LogLevel::warning, "Vintrel Remote", unreadable->description());
}

void ConsoleModel::setAlertHistory(AlertHistory history) {
    alertHistory_ = std::move(history);
    alertHistoryMatched_ = false;
    emit alertHistoryChanged();
}

// ---- Published fields

void ConsoleModel::setNearby(std::vector<NearbyMac> nearby) {
    // The new list is in place before listeners hear of it, and the old one is kept for
    // comparison. nearbyChangedFrom runs even when the lists are equal.
    std::vector<NearbyMac> previous = std::exchange(nearby_, std::move(nearby));
    if (previous != nearby_) emit nearbyChanged();
    nearbyChangedFrom(previous);
}

void ConsoleModel::setShowingAddMac(bool value) {
    publish(&ConsoleModel::showingAddMac_, value, &ConsoleModel::showingAddMacChanged);
}
void ConsoleModel::setShowingReportIssue(bool value) {
    publish(&ConsoleModel::showingReportIssue_, value, &ConsoleModel::showingReportIssueChanged);
}
void ConsoleModel::setRoute(std::optional<Route> route) {
    publish(&ConsoleModel::route_, std::move(route), &ConsoleModel::routeChanged);
}
void ConsoleModel::setDetailTab(DetailTab tab) { publish(&ConsoleModel::detailTab_, tab, &ConsoleModel::detailTabChanged); }
void ConsoleModel::setVesk(VeskKind vesk) { publish(&ConsoleModel::vesk_, vesk, &ConsoleModel::veskChanged); }
void ConsoleModel::setShowingPalette(bool value) {
    publish(&ConsoleModel::showingPalette_, value, &ConsoleModel::showingPaletteChanged);
}
void ConsoleModel::setMacsFilter(std::string filter) {
    publish(&ConsoleModel::macsFilter_, std::move(filter), &ConsoleModel::macsFilterChanged);
}
void ConsoleModel::setGroupEditor(std::optional<GroupEditor> editor) {
    publish(&ConsoleModel::groupEditor_, std::move(editor), &ConsoleModel::groupEditorChanged);
}
void ConsoleModel::setSSHRequest(std::optional<SSHRequest> request) {
    publish(&ConsoleModel::sshRequest_, std::move(request), &ConsoleModel::sshRequestChanged);
}
void ConsoleModel::setTunnelsRequest(std::optional<SSHRequest> request) {
    publish(&ConsoleModel::tunnelsRequest_, std::move(request), &ConsoleModel::tunnelsRequestChanged);
}
void ConsoleModel::setGroupToDelete(std::optional<MacGroup> group) {
    publish(&ConsoleModel::groupToDelete_, std::move(group), &ConsoleModel::groupToDeleteChanged);
}

void ConsoleModel::setGroups(MacGroups groups) {
    // An equal value ends here: no signal, no write and no sync report.
    if (groups == groups_) return;
    groups_ = std::move(groups);
    emit groupsChanged();
    saveFile(groupsFile_, groups_);
    // Values being applied from a sync are not reported as local changes; otherwise they would be
    // announced again as if the user had made them.
    if (!applyingSynced_ && onSettingsChanged) onSettingsChanged();
}

void ConsoleModel::setRules(AlertRules rules) {
    // Compared before the assignment, while the old rules are still there. Unlike setGroups(),
    // equal rules are still saved and the alerts evaluated again; only the signal and the sync
    // report depend on a difference.
    const bool differs = rules != rules_;
    rules_ = rules;
    if (differs) emit rulesChanged();
    saveFile(rulesFile_, rules_);
    evaluateAlerts(now());
    if (differs && !applyingSynced_ && onSettingsChanged) onSettingsChanged();
}

// ---- Files

void ConsoleModel::save() {
    writePairedSoon();
    reconcileSessions();
}

// Compares the ids as sets, so order does not matter. updateAccess runs from here only when a
// paired Mac has no session or a session has no paired Mac; a change to other details of a Mac
// leaves the sessions alone.
void ConsoleModel::reconcileSessions() {
    std::set<Bytes> pairedIDs;
    for (const auto& mac : paired_.macs()) pairedIDs.insert(mac.id());
    std::set<Bytes> sessionIDs;
    for (const auto& [id, session] : sessions_) sessionIDs.insert(id);
    if (pairedIDs != sessionIDs) updateAccess(now(), false);
}

void ConsoleModel::writePairedSoon() {
    // A write already waiting takes the list as it stands when it runs.
    if (pairedWrite_) return;
    // The first write has no predecessor and goes out at once. After that, a write made one second
    // ago leaves the interval less one second to wait, so a burst of saves ends in a single later
    // write.
    const double wait = lastPairedWrite_ ? pairedWriteInterval - now().since(*lastPairedWrite_) : 0;
    if (wait <= 0) {
        writePairedNow();
        return;
    }
    // The scheduled call must not keep the model alive or reach it after its end.
    QPointer<ConsoleModel> weak(this);
    pairedWrite_ = environment_.clock->schedule(wait, [weak] {
        if (weak) weak->writePairedNow();
    });
}

void ConsoleModel::writePairedNow() {
    // Also reached from the timer itself. Clearing the member is what lets writePairedSoon()
    // schedule again; if it stayed set, later saves would keep returning early.
    if (pairedWrite_) std::exchange(pairedWrite_, nullptr)->cancel();
    lastPairedWrite_ = now();
    // While the list is not writable, the file on disk is left as it is. Otherwise the job
    // captures the shared store and a copy of the list, so it does not touch the model when it
    // runs.
    if (!pairedWritable_) return;
    // Tried again at the next save when it fails.
    saver_.write("paired-macs", [store = store_, macs = paired_.macs()] { store->save(macs); });
}

void ConsoleModel::saveAll() {
    // A history still being read is merged first, so quitting early loses
    // neither its file nor what was recorded since start.
    waitForHistoryLoads();
    // One moment is used for the whole loop, so the histories stop at the same time.
    const Date at = now();
    for (const auto& [id, session] : sessions_) {
        session->updateHistory([&](MacHistory& history) { history.stopWatching(at); });
        saveHistory(id, *session);
    }
    writePairedNow();
    reconcileSessions();
    // Works on a copy and puts it back through setAlertHistory(), so listeners see the closed
    // alerts. This has to come before the save, or the file would still show them as open.
    AlertHistory history = alertHistory_;
    history.closeOpen(now(), quitNote);
    setAlertHistory(std::move(history));
    saveAlertHistory();
    // Quitting waits until every history is on disk.
    saver_.waitUntilIdle();
}

// Unlike saveAll(), this only advances the histories and leaves watching and open alerts running.
// It does not wait for histories still being read, but it blocks until the saver is idle.
void ConsoleModel::saveWhileRunning() {
    const Date at = now();
    for (const auto& [id, session] : sessions_) {
        session->updateHistory([&](MacHistory& history) { history.advance(at); });
        saveHistory(id, *session);
    }
    writePairedNow();
    saveAlertHistory();
    saver_.waitUntilIdle();
}

// The version comes from the build; a build that does not define it reports "dev", also in issue
// reports.
std::string ConsoleModel::appVersion() {
#ifdef VINTREL_VERSION
    return VINTREL_VERSION;
#else
    return "dev";
#endif
}

}  // namespace vintrel
