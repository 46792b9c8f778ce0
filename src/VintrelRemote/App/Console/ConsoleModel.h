#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Network/NetworkPath.h"
#include "Platform/Notifications/Notifier.h"
#include "Platform/Secrets/SecretStore.h"
#include "RemoteConsoleKit/Account/ConsoleSync.h"
#include "RemoteConsoleKit/Account/WorkspaceCredentials.h"
#include "RemoteConsoleKit/Fleet/AlertEvaluator.h"
#include "RemoteConsoleKit/Fleet/AlertHistory.h"
#include "RemoteConsoleKit/Fleet/AlertRules.h"
#include "RemoteConsoleKit/Fleet/ConsoleActivity.h"
#include "RemoteConsoleKit/Fleet/FleetAlert.h"
#include "RemoteConsoleKit/Fleet/FleetSummary.h"
#include "RemoteConsoleKit/Fleet/MacGroups.h"
#include "RemoteConsoleKit/Fleet/PairedMac.h"
#include "RemoteConsoleKit/LocalNetwork/NearbyMacBrowser.h"
#include "RemoteConsoleKit/Relay/RelayAccess.h"
#include "RemoteConsoleKit/Storage/DataFile.h"
#include "RemoteConsoleKit/Storage/FilePairedMacStore.h"
#include "RemoteCrypto/MacClaim.h"
#include "RemoteCrypto/RevocationList.h"
#include "VintrelLive/CancelToken.h"
#include "VintrelLive/Clock.h"
#include "VintrelRemote/App/Console/ConsoleLog.h"
#include "VintrelRemote/App/Console/ConsoleNavigation.h"
#include "VintrelRemote/App/Console/HistoryLoader.h"
#include "VintrelRemote/App/Console/HistorySaver.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/App/Sessions/TunnelManager.h"

namespace vintrel {

class ConsoleModel;
class Preferences;

// The desktop notification of a newly active alert: one identifier per Mac
// and kind (the Base64 of the Mac's id, "/", the kind), the Mac's name as
// title, the alert's sentence as body, a sound for critical alerts only.
DesktopNotification alertNotification(const FleetAlert& alert);

// What the console model needs from its surroundings. The app passes the
// real services; tests pass a temporary folder, a virtual clock, loopback
// peers and a secret store on a private bus.
struct ConsoleEnvironment {
    std::string folder;  // the console's data folder
    Clock* clock = &Clock::system();
    MacConnector connector = MacConnector::system();
    ConsoleLog* log = &ConsoleLog::shared();
    // None: the console's key cannot be loaded, and start-up reports that.
    SecretStore* secrets = nullptr;
    // None: no synced preferences are read or written.
    Preferences* preferences = nullptr;
    std::function<std::optional<std::string>()> computerName = [] { return std::optional<std::string>(); };
    std::function<void()> prepareNotifications = [] {};
    std::function<void(const FleetAlert&)> postNotification = [](const FleetAlert&) {};
    // None: no discovery (the nearby list then changes only through setNearby()).
    std::function<std::unique_ptr<NearbyMacBrowser>(NearbyMacBrowser::ChangeHandler, NearbyMacBrowser::ProblemHandler)>
        makeBrowser;
    // Installs the path watcher; it reports through pathReported(). None: no watching.
    std::function<void(ConsoleModel&)> watchNetwork;
    // Installs the input and activation watcher; it reports through
    // userInput() and setAppActive(). None: no watching.
    std::function<void(ConsoleModel&)> watchActivity;
    std::function<double()> refreshInterval = [] { return RefreshRate::interval(std::nullopt); };
    // Runs on the reading thread once a Mac's history file has been read,
    // before the history is handed over; tests hold a read under way with
    // it. None in the app.
    std::function<void(const Bytes& macID)> historyRead;

    // The user's data folder of the console: "Vintrel Remote" in the
    // generic data location.
    static std::string dataFolder();
    // The real services of the desktop, for the app.
    static ConsoleEnvironment desktop(std::string folder, SecretStore& secrets, Preferences& preferences,
                                      Notifier& notifier);
};

// The console's live centre: the paired Macs and their sessions, the Macs
// seen nearby, groups, alert rules, alerts and their history, the activity
// log, navigation and sheet requests, and the files that keep them. Runs the
// 5-second tick, follows the network path and the user's activity, and
// takes the account's workspace, relay access, revocations and synced
// settings. Main thread only; every loop holds the model weakly.
class ConsoleModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showingAddMac READ showingAddMac WRITE setShowingAddMac NOTIFY showingAddMacChanged)
    Q_PROPERTY(bool showingReportIssue READ showingReportIssue WRITE setShowingReportIssue NOTIFY showingReportIssueChanged)
    Q_PROPERTY(bool showingPalette READ showingPalette WRITE setShowingPalette NOTIFY showingPaletteChanged)
    Q_PROPERTY(QString macsFilter READ macsFilterText WRITE setMacsFilterText NOTIFY macsFilterChanged)

public:
    using OnClaim = std::function<void(const Bytes& macID, const MacClaim&)>;
    using OnRemoveMac = std::function<void(const PairedMac&)>;
    using OnSettingsChanged = std::function<void()>;

    static constexpr double tickInterval = 5;
    static constexpr double historySaveInterval = 60;
    // A history is written in one save round out of this many.
    static constexpr std::uint64_t historyWriteRounds = 10;
    // The ticks of a minute over which a save round is handed to the saver.
    static constexpr auto historySaveSteps = static_cast<std::uint64_t>(historySaveInterval / tickInterval);
    // Ticks over which every history's deferred upkeep comes round once: one
    // compaction step of all of them, so each tick tidies an even share.
    static constexpr auto historyUpkeepTicks = static_cast<std::size_t>(MacHistory::compactInterval / tickInterval);
    // Ticks over which the points bucket closes set aside are filed: each
    // history's before as many closes as it can keep aside have come.
    static constexpr auto historyFilingTicks =
        MacHistory::asideLimit * static_cast<std::size_t>(MacHistory::pointInterval / tickInterval) - 1;
    static constexpr double networkSettleDelay = 1;
    static constexpr double probeInterval = 120;
    static constexpr double nearbyMoveInterval = 60;
    static constexpr double probeTimeout = 5;
    static constexpr double idleAfter = 600;
    static constexpr double nearbyWait = 2;
    // paired-macs.json is rewritten at most this often (and once more at quit).
    static constexpr double pairedWriteInterval = 1;
    static constexpr const char* startupErrorText = "Could not load this console's key from the desktop's keyring.";
    static constexpr const char* quitNote = "Vintrel Remote quit while this was active";

    // Loads the groups, rules, alert history and activity log; starts nothing.
    explicit ConsoleModel(ConsoleEnvironment environment, QObject* parent = nullptr);
    ~ConsoleModel() override;

    // ---- Published state

    const PairedMacList& paired() const { return paired_; }
    const std::vector<NearbyMac>& nearby() const { return nearby_; }
    void setNearby(std::vector<NearbyMac> nearby);
    const std::map<Bytes, MacSession*>& sessions() const { return sessionViews_; }
    bool showingAddMac() const { return showingAddMac_; }
    void setShowingAddMac(bool value);
    bool showingReportIssue() const { return showingReportIssue_; }
    void setShowingReportIssue(bool value);
    const std::optional<std::string>& startupError() const { return startupError_; }
    const std::optional<Route>& route() const { return route_; }
    void setRoute(std::optional<Route> route);
    DetailTab detailTab() const { return detailTab_; }
    void setDetailTab(DetailTab tab);
    VeskKind vesk() const { return vesk_; }
    void setVesk(VeskKind vesk);
    bool showingPalette() const { return showingPalette_; }
    void setShowingPalette(bool value);
    const std::string& macsFilter() const { return macsFilter_; }
    void setMacsFilter(std::string filter);
    QString macsFilterText() const { return QString::fromStdString(macsFilter_); }
    void setMacsFilterText(const QString& filter) { setMacsFilter(filter.toStdString()); }
    const std::optional<GroupEditor>& groupEditor() const { return groupEditor_; }
    void setGroupEditor(std::optional<GroupEditor> editor);
    const std::optional<SSHRequest>& sshRequest() const { return sshRequest_; }
    void setSSHRequest(std::optional<SSHRequest> request);
    const std::optional<SSHRequest>& tunnelsRequest() const { return tunnelsRequest_; }
    void setTunnelsRequest(std::optional<SSHRequest> request);
    TunnelManager& tunnels() { return *tunnels_; }
    const std::optional<MacGroup>& groupToDelete() const { return groupToDelete_; }
    void setGroupToDelete(std::optional<MacGroup> group);
    const MacGroups& groups() const { return groups_; }
    void setGroups(MacGroups groups);
    const std::vector<FleetAlert>& alerts() const { return alerts_; }
    // The Mac's active alerts, in the order of alerts().
    std::vector<FleetAlert> alertsFor(const Bytes& macID) const;
    const AlertHistory& alertHistory() const { return alertHistory_; }
    const ConsoleActivityLog& activity() const { return activity_; }
    const AlertRules& rules() const { return rules_; }
    void setRules(AlertRules rules);
    const std::optional<DeviceIdentity>& identity() const { return identity_; }
    const std::optional<WorkspaceCredentials>& workspace() const { return workspace_; }
    const std::optional<RelayAccess>& relay() const { return relay_; }
    const std::optional<RevocationList>& revocations() const { return revocations_; }

    // ---- Account hooks, installed by the account side

    // A claim a Mac reported, with the id of the Mac that reported it.
    OnClaim onClaim;
    OnRemoveMac onRemoveMac;
    OnSettingsChanged onSettingsChanged;

    // The time every page and card reads: the environment's clock, so that
    // tests and pictures run the screens on a virtual one.
    Clock& clock() const { return *environment_.clock; }
    // The user's stored preferences; none where the console runs without them.
    Preferences* preferences() const { return environment_.preferences; }
    // The reading interval in force, in seconds.
    double refreshInterval() const { return environment_.refreshInterval(); }
    // The connection log the sessions and the account write to.
    ConsoleLog* connectionLog() const { return environment_.log; }

    // ---- Files and start-up

    // The data folder every file of the console is read from and written to.
    const std::string& folder() const { return environment_.folder; }
    void save();
    // At quit: every history and the alert history written, open alerts closed.
    void saveAll();
    // When the desktop session asks its programs to save (its logout can
    // still be cancelled): every history, the paired list and the alert
    // history on disk, with the watching and open alerts going on.
    void saveWhileRunning();
    void start();
    // A window about to show the fleet's first screen holds back the work
    // handed over in slices (connection start-ups, histories read from disk)
    // until it has drawn that screen, or `slicedWorkHeldAtMost` has passed:
    // making a screen of cards takes most of a frame by itself.
    void holdSlicedWork();
    void releaseSlicedWork();
    static constexpr double slicedWorkHeldAtMost = 2;  // s

    // ---- Activity (the watcher installed by start() reports here)

    void userInput();
    void setAppActive(bool active);
    bool appActive() const { return appActive_; }
    Date lastInput() const { return lastInput_; }

    // ---- Sessions

    MacSession& session(const PairedMac& mac);
    std::vector<MacSession*> orderedSessions();
    // The paired Macs whose session is online.
    std::size_t onlineCount() const;
    void updateAccess(Date now, bool connectingAll);
    void logAction(const Bytes& macID, const std::string& event, const std::string& outcome, bool isError);
    // The Macs the alerts are evaluated on, those not paused, pointing at the
    // sessions' vitals: valid until a session changes or goes, or the next call.
    const std::vector<FleetMember>& fleetMembers();
    std::vector<MacSession*> macSessions(const std::optional<MacGroup>& group);
    std::vector<NearbyMac> unpairedNearby() const;

    // ---- Tick and alerts

    // One 5-second step: offline time, local-network probes, alerts and, past
    // a minute since the last, the histories handed to the saver. Run by the
    // tick loop (and by the benchmark).
    void tick();
    void clearAlertHistory();
    // Every paired Mac's history emptied in place and its file deleted; the
    // Macs, the activity log, the alert history and the rules stay.
    void clearAllHistory();

    // ---- Network path (the watcher installed by start() reports here)

    void pathReported(const NetworkPath& path);
    std::vector<MacSession*> relayedNearby();

    // ---- Account

    void setWorkspace(std::optional<WorkspaceCredentials> credentials, std::optional<RevocationList> revocations);
    void setRelay(std::optional<RelayAccess> access);
    // Removes the Macs of other workspaces (all account Macs without an id).
    // Their history files go with them unless `keepingHistories`: the account
    // side keeps them when the service merely refused the session.
    void dropAccountMacs(const std::optional<std::string>& keeping, bool keepingHistories = false);
    void deliver(RevocationList list);
    void addJoinedMac(PairedMac mac);
    ConsoleSyncSnapshot syncSnapshot() const;
    void applySynced(const ConsoleSyncSnapshot& snapshot);
    // Record kinds ("macSettings", "macGroup", "alertRules") whose file was
    // set aside or could not be read at start: what this console holds of
    // them is empty or a default, not the user's, and must not be synced
    // over the account's copy before it has been taken back.
    const std::set<std::string>& syncedKindsToTakeBack() const { return takeBack_; }
    // After the account's copy was applied: writes the files of those kinds;
    // each kind whose file is written syncs as usual from then on. Until
    // then the kinds are kept in the preferences, so that a restart that
    // finds the file simply missing still holds them back.
    void tookBackSyncedKinds();
    static constexpr const char* takeBackKey = "syncedKindsToTakeBack";
    void preferencesMayHaveChanged();
    static std::string appVersion();

    // ---- Groups and Mac management

    std::vector<MacMenuChoice> macChoices(const MacGroup& outside);
    std::optional<std::string> createGroup(const std::string& name, const std::vector<Bytes>& moving);
    std::optional<std::string> renameGroup(const std::string& groupID, const std::string& name);
    void deleteGroup(const std::string& groupID);
    void move(const Bytes& macID, const std::optional<std::string>& groupID);
    void rename(const Bytes& macID, const std::string& name);
    void remove(const Bytes& macID);
    // Empties the Mac's history and deletes its file. A read of the file
    // still under way is dropped and a save still queued is cancelled, so no
    // older point comes back; the next readings start a new history.
    void clearHistory(const Bytes& macID);

    // Every queued history save and file write done (tests and quit).
    void waitForSaves() { saver_.waitUntilIdle(); }
    // Every history read so far handed to its session (tests and quit).
    void waitForHistoryLoads();
    // False while the Mac's history file is still being read.
    bool historyArrived(const Bytes& macID) const { return !historyTickets_.contains(macID); }

signals:
    void pairedChanged();
    void nearbyChanged();
    void sessionsChanged();
    void showingAddMacChanged();
    void showingReportIssueChanged();
    void startupErrorChanged();
    void routeChanged();
    void detailTabChanged();
    void veskChanged();
    void showingPaletteChanged();
    void macsFilterChanged();
    void groupEditorChanged();
    void sshRequestChanged();
    void tunnelsRequestChanged();
    void groupToDeleteChanged();
    void groupsChanged();
    void alertsChanged();
    void alertHistoryChanged();
    void activityChanged();
    void rulesChanged();

private:
    // The demo fleet's one way in, for fixed pictures and screen tests.
    friend class DemoSeam;

    template <class T>
    void publish(T ConsoleModel::*member, T value, void (ConsoleModel::*changed)()) {
        if (this->*member == value) return;
        this->*member = std::move(value);
        emit(this->*changed)();
    }
    Date now() const { return environment_.clock->now(); }
    void log(LogLevel level, const std::string& source, const std::string& message);
    void noteUnreadable(const std::optional<UnreadableFile>& unreadable);
    // Written on the saver's thread, in turn with the histories: a file's
    // flush to disk held the window for tens of milliseconds. Write errors,
    // and a refusal to replace a file that could not be used, leave the
    // value in memory authoritative; the next write tries again.
    template <class T>
    void saveFile(const DataFile<T>& file, T value) {
        saver_.write(file.path(), [file, value = std::move(value)] { file.save(value); });
    }
    void saveAlertHistory() { saveFile(alertHistoryFile_, alertHistory_); }
    void setAlertHistory(AlertHistory history);
    // After a network change a thousand Macs reconnect within seconds, and
    // each connection marks the list: one write a second carries them all.
    void writePairedSoon();
    void writePairedNow();
    // Sessions made for paired Macs that have none, unconnected.
    void reconcileSessions();

    SessionEnvironment sessionEnvironment();
    void dropSession(const Bytes& macID, bool deletingHistory);
    void loadHistory(const Bytes& macID);
    // Hands read histories to their sessions: all of them, or as many as
    // fit in one slice of the event loop's time.
    void deliverHistories(bool all = false);
    // The most that one turn of the event loop spends on work handed over in slices.
    static constexpr qint64 turnSlice = 8;  // ms
    // Starts the waiting sessions' connections, as many as fit in one slice
    // of the event loop's time: each start resolves and opens a socket, and
    // a fleet of thousands started at once held the window up for a second.
    void connectWaiting();
    // Hands the history to the saver, unless its file has not been read yet:
    // an empty history would replace thirty days of points.
    void saveHistory(const Bytes& macID, const MacSession& session);
    void queueHistorySaveRound();
    void saveHistorySteps(Date at, std::uint64_t end);
    void tidyHistoriesInTurn();
    void fileClosedPointsInTurn(const std::vector<MacSession*>& watchedList, std::size_t turn);
    void visitSessionsInTurn(std::optional<Bytes>& cursor, std::size_t ticks, const std::function<void(MacSession&)>& visit);
    static constexpr auto deferredUpkeep = MacHistory::Upkeep::deferred;
    // Sessions made in one go announce themselves once, at the end.
    void beginSessionBatch() { ++sessionBatch_; }
    void endSessionBatch();
    void nearbyChangedFrom(const std::vector<NearbyMac>& previous);
    static QCoro::Task<> awaitNearby(QPointer<ConsoleModel> self, QPointer<MacSession> session);

    void evaluateAlerts(Date now);
    void probeLocalNetwork(Date now);
    static QCoro::Task<> probe(QPointer<ConsoleModel> self, QPointer<MacSession> session, std::string serviceName);

    void networkChangedSoon(const std::string& summary, bool changed);
    void networkChanged(bool changed);

    ConsolePreferences currentPreferences() const;
    void storeSyncedPreferences(const ConsolePreferences& preferences);
    std::optional<SessionWorkspace> sessionWorkspace() const;

    static QCoro::Task<> tickLoop(QPointer<ConsoleModel> self, CancelToken token);
    static QCoro::Task<> settleLoop(QPointer<ConsoleModel> self, CancelToken token);
    static QCoro::Task<> startLoading(QPointer<ConsoleModel> self);

    ConsoleEnvironment environment_;

    PairedMacList paired_;
    std::vector<NearbyMac> nearby_;
    std::map<Bytes, std::unique_ptr<MacSession>> sessions_;
    std::map<Bytes, MacSession*> sessionViews_;
    bool showingAddMac_ = false;
    bool showingReportIssue_ = false;
    std::optional<std::string> startupError_;
    Date lastInput_;
    bool appActive_ = true;
    bool watchingActivity_ = false;
    std::optional<Date> browserStarted_;
    std::optional<Route> route_ = Route::of(Route::Kind::overview);
    DetailTab detailTab_ = DetailTab::dashboard;
    VeskKind vesk_ = VeskKind::cpu;
    bool showingPalette_ = false;
    std::string macsFilter_;
    std::optional<GroupEditor> groupEditor_;
    std::optional<SSHRequest> sshRequest_;
    std::optional<SSHRequest> tunnelsRequest_;
    std::unique_ptr<TunnelManager> tunnels_;
    std::optional<MacGroup> groupToDelete_;
    MacGroups groups_;
    std::vector<FleetAlert> alerts_;
    AlertHistory alertHistory_;
    // Whether the records were last matched against the active alerts as
    // they are now: then a tick that leaves the alerts as they were only
    // prunes, instead of matching thousands of alerts again.
    bool alertHistoryMatched_ = false;
    ConsoleActivityLog activity_;
    AlertRules rules_ = AlertRules::defaultRules;
    std::optional<DeviceIdentity> identity_;
    std::optional<WorkspaceCredentials> workspace_;
    std::optional<RelayAccess> relay_;
    bool watchingNetwork_ = false;
    bool pathSeen_ = false;
    std::string previousPathSignature_;
    std::optional<CancelToken> networkSettle_;
    bool networkChangePending_ = false;
    std::map<Bytes, Date> localNetworkTried_;
    std::optional<RevocationList> revocations_;

    // Shared with the write waiting on the saver.
    std::shared_ptr<const PairedMacStoring> store_;
    DataFile<ConsoleActivityLog> activityFile_;
    DataFile<AlertRules> rulesFile_;
    DataFile<AlertHistory> alertHistoryFile_;
    DataFile<MacGroups> groupsFile_;
    // False until start-up has read the paired list, and for the whole run
    // when reading it failed without naming the file: an empty list in
    // memory (start-up failed, or quit came first) must not replace the
    // file. (A file named as unusable is guarded by its store.)
    bool pairedWritable_ = false;
    std::optional<Date> lastPairedWrite_;
    std::shared_ptr<ScheduledCall> pairedWrite_;
    std::shared_ptr<ScheduledCall> slicedWorkHold_;
    std::set<std::string> takeBack_;
    void holdBack(std::string_view kind);
    void saveTakeBack();
    HistorySaver saver_;
    // After the saver: it goes first, and its reads may wait on the saver.
    HistoryLoader loader_;
    // The Macs whose history is being read, with the ticket of that read: a
    // result whose ticket is no longer here (its Mac was removed) is dropped.
    std::map<Bytes, std::uint64_t> historyTickets_;
    std::uint64_t nextHistoryTicket_ = 0;
    std::deque<HistoryLoader::Result> arrivedHistories_;
    std::deque<Bytes> waitingToConnect_;
    // Macs dropped during this run, and whether their file went with them.
    std::map<Bytes, bool> droppedSessions_;
    // The save round in which each Mac's history is written, handed out in
    // turn so every round writes as many.
    std::map<Bytes, std::uint64_t> historyWriteSlots_;
    std::uint64_t nextHistoryWriteSlot_ = 0;
    std::uint64_t historySaveRound_ = 0;
    // This round's Macs still to hand over, by step, and the step reached.
    std::deque<std::pair<std::uint64_t, Bytes>> historySaveQueue_;
    // Each round's Macs by step, made again when a session comes or goes.
    std::vector<std::vector<std::pair<std::uint64_t, Bytes>>> saveRounds_;
    std::uint64_t saveRoundsChanges_ = 0;
    bool saveRoundsMade_ = false;
    std::uint64_t historySaveStep_ = 0;
    // The last Mac whose history upkeep was done; the next tick goes on after it.
    std::optional<Bytes> historyUpkeepCursor_;
    // Whose turn it is to file the points of a bucket close (see `tick`).
    std::uint64_t historyFilingTurn_ = 0;
    std::vector<const MacSession*> filing_;
    int sessionBatch_ = 0;
    bool sessionsPending_ = false;

    ConsolePreferences lastPreferences_;
    bool applyingSynced_ = false;
    std::unique_ptr<NearbyMacBrowser> browser_;
    AlertEvaluator evaluator_;
    // Kept between ticks: a thousand Macs' observations take a megabyte,
    // which a fresh vector faulted in page by page on every tick.
    // The sessions in the paired list's order, as last looked up: each tick
    // walks them, and finding each in the map by its id took a fifth of a
    // large fleet's tick. Good while no session came or went since (the
    // counts) and the list kept its order (its stamp).
    const std::vector<MacSession*>& sessionsInOrder();
    std::vector<MacSession*> inOrder_;
    std::uint64_t sessionChanges_ = 0;
    std::uint64_t inOrderChanges_ = 0;
    std::uint64_t inOrderStamp_ = 0;
    bool inOrderMade_ = false;
    std::vector<FleetMember> members_;
    // The sessions in the order of their ids, as the tick walks them: the
    // map's nodes cost the walk a wait on memory each. Every session that
    // comes or goes counts a change, so an equal count means the same map.
    const std::vector<MacSession*>& sessionsByID();
    std::vector<MacSession*> byID_;
    std::uint64_t byIDChanges_ = 0;
    static constexpr std::size_t prefetchAhead = 4;
    std::optional<CancelToken> ticker_;
    bool starting_ = false;
    Date lastHistorySave_;
};

}  // namespace vintrel
