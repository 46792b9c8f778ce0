/*
 * Connects the console's state to the window: it hands out texts, keys and list models for QML to
 * read, and turns row keys, action names and sheet names from QML into calls on the console.
 * Console signals mostly rebuild the sidebar and announce the page and status again, while the
 * frequent signals of single sessions are gathered and handled once per event loop turn. Mac ids
 * go out as Base64 and are decoded on the way back in. Preferences, updater and account may be
 * null, and the code checks for that before using them.
 */
#include "RootModel.h"

#include <algorithm>
#include <utility>

#include "AppMenus.h"
#include "ContextMenus.h"
#include "RootRules.h"
#include "ShortcutTable.h"
#include "Platform/Preferences/Preferences.h"
#include "RemoteConsoleKit/Fleet/Greeting.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/Uuid.h"
#include "VintrelRemote/App/Account/AccountController.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Console/UpdaterService.h"
#include "VintrelRemote/Views/Theme/Appearance.h"
#include "VintrelRemote/Views/Theme/Indicators.h"
#include "VintrelRemote/Views/Theme/Theme.h"

namespace vintrel {

namespace {

// These keys are used to read, to write and to recognise a change in the constructor's handler, so
// all three must use the same constant.
constexpr const char* collapsedKey = "sidebarCollapsed";
constexpr const char* foldedKey = "sidebarFoldedGroups";

// The size is passed along because a string_view need not end in a null byte.
QString rootText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::optional<Bytes> macIDOf(const QString& text) { return base64::decode(text.toStdString()); }

// Calls itself for each submenu and ends at an entry without one, which gets an empty list. The
// maps carry no enabled, checkable or shortcut value; a MenuModel does.
QVariantList menuList(const std::vector<MenuEntry>& entries) {
    QVariantList list;
    for (const MenuEntry& entry : entries) {
        list.append(QVariantMap{{QStringLiteral("title"), rootText(entry.title)},
                                {QStringLiteral("action"), rootText(entry.action)},
                                {QStringLiteral("argument"), rootText(entry.argument)},
                                {QStringLiteral("checked"), entry.checked},
                                {QStringLiteral("destructive"), entry.destructive},
                                {QStringLiteral("inert"), entry.inert},
                                {QStringLiteral("separator"), entry.isSeparator()},
                                {QStringLiteral("submenu"), menuList(entry.submenu)}});
    }
    return list;
}

// The paired Mac a request names, or nothing once it is no longer paired.
QString requestedMacName(const ConsoleModel& console, const std::optional<SSHRequest>& request) {
    if (!request) return {};
    const auto mac = console.paired().mac(request->macID);
    return mac ? QString::fromStdString(mac->name()) : QString();
}

// Both the vitals and the CPU reading within them can be missing. Returning nothing keeps "no
// reading" apart from a reading of 0.
std::optional<double> cpuOf(const MacSession& session) {
    if (session.vitals() && session.vitals()->cpu) return session.vitals()->cpu->total;
    return std::nullopt;
}

// What the sidebar shows of a paired Mac and its session, if it has one.
SidebarMac sidebarMacOf(const PairedMac& mac, const MacSession* session) {
    // These values stand for a Mac without a session: offline, with the symbol for an unknown
    // model and no CPU reading.
    SidebarMac row{mac.id(), mac.name(), "offline", ModelName::symbol(std::nullopt), std::nullopt};
    if (session) {
        row.status = std::string(statusKindName(session->status().kind));
        row.symbol = ModelName::symbol(session->capabilities() ? session->capabilities()->device.modelIdentifier
                                                                : std::optional<std::string>());
        row.cpu = cpuOf(*session);
        if (session->route()) row.via = std::string(rawValue(*session->route()));
    }
    return row;
}

}  // namespace

RootModel::RootModel(ConsoleModel& console, Preferences* preferences, UpdaterService* updater, QObject* parent)
    : QObject(parent), console_(console), preferences_(preferences), updater_(updater) {
    // The connections below capture this lambda by value, since they outlive the constructor it is
    // local to.
    auto refreshAll = [this] {
        emit pageChanged();
        emitStatus();
        refreshSidebar();
    };
    connect(&console_, &ConsoleModel::routeChanged, this, refreshAll);
    connect(&console_, &ConsoleModel::detailTabChanged, this, &RootModel::detailTabChanged);
    connect(&console_, &ConsoleModel::veskChanged, this, &RootModel::veskChanged);
    connect(&console_, &ConsoleModel::startupErrorChanged, this, [this] { emit pageChanged(); });
    // Requests for Macs that were just unpaired are cleared before the refresh, so what is read
    // during it no longer includes them.
    connect(&console_, &ConsoleModel::pairedChanged, this, [this, refreshAll] {
        dropStaleRequests();
        refreshAll();
    });
    connect(&console_, &ConsoleModel::groupsChanged, this, [this] { refreshSidebar(); });
    connect(&console_, &ConsoleModel::alertsChanged, this, refreshAll);
    connect(&console_, &ConsoleModel::nearbyChanged, this, [this] { refreshSidebar(); });
    // New sessions are connected before the redraw, so a change they report from then on is not
    // missed.
    connect(&console_, &ConsoleModel::sessionsChanged, this, [this, refreshAll] {
        watchSessions();
        refreshAll();
    });
    // If clearing a stale request signals again, this handler runs once more inside itself, finds
    // nothing left to clear and stops there.
    for (auto signal : {&ConsoleModel::showingAddMacChanged, &ConsoleModel::showingReportIssueChanged,
                        &ConsoleModel::showingPaletteChanged, &ConsoleModel::groupEditorChanged,
                        &ConsoleModel::groupToDeleteChanged, &ConsoleModel::sshRequestChanged,
                        &ConsoleModel::tunnelsRequestChanged}) {
        connect(&console_, signal, this, [this] {
            dropStaleRequests();
            emit sheetsChanged();
        });
    }
    connect(this, &RootModel::signedOutChanged, this, &RootModel::refreshMenus);
    // The collapsed state changes both the title of the View menu's entry and the rows, so both
    // are rebuilt.
    connect(this, &RootModel::sidebarCollapsedChanged, this, [this] {
        refreshMenus();
        refreshSidebar();
    });
    if (preferences_) {
        // With preferences, the setters just write a value and this handler spreads the change. A
        // value changed from elsewhere thus takes the same path as one changed here.
        connect(preferences_, &Preferences::changed, this, [this](const QString& key) {
            if (key == QLatin1String(collapsedKey)) emit sidebarCollapsedChanged();
            if (key == QLatin1String(foldedKey)) refreshSidebar();
            if (key == QLatin1String("appearance") || key == QLatin1String("colorTheme")) {
                applyAppearance();
                refreshMenus();
            }
        });
    }
    // The appearance is applied before the menus are built, because menuState reads the theme to
    // decide which entries are checked.
    applyAppearance();
    watchSessions();
    refreshSidebar();
    refreshMenus();
}

void RootModel::setAccount(AccountController* account) {
    // The old account's signals are cut first, or it would go on changing this model after being
    // replaced.
    if (account_) disconnect(account_, nullptr, this, nullptr);
    account_ = account;
    if (account_) {
        connect(account_, &AccountController::phaseChanged, this, &RootModel::noteSignedOut);
        connect(account_, &AccountController::joinPromptChanged, this, &RootModel::sheetsChanged);
        connect(account_, &AccountController::nameChanged, this, &RootModel::accountChanged);
        connect(account_, &AccountController::pendingJoinsChanged, this, &RootModel::accountChanged);
    }
    // Signals signedOutChanged just when the state differs, whereas the three signals below go out
    // for any new account, since its name, joins and prompt may differ.
    noteSignedOut();
    emit sheetsChanged();
    emit accountChanged();
    emit accountControllerChanged();
}

AccountController* RootModel::accountController() const { return account_; }
Preferences* RootModel::preferences() const { return preferences_; }
UpdaterService* RootModel::updater() const { return updater_; }

QVariantList RootModel::shortcutTable() const {
    QVariantList list;
    // Uses a default state so the table stays the same whatever the window is doing: the sidebar
    // command reads "Hide Sidebar" and there is no update command.
    for (const ShortcutRow& row : shortcutRows(menuCommands(MenuState{}))) {
        list.push_back(QVariantMap{{QStringLiteral("keys"), QString::fromStdString(row.keys)},
                                   {QStringLiteral("meaning"), QString::fromStdString(row.meaning)}});
    }
    return list;
}

// Only the step in or out of the account redraws the window: the phases
// while signed in share one console window.
void RootModel::noteSignedOut() {
    const bool now = signedOut();
    // Stores the new state and compares the old one in a single step, so a handler that calls back
    // in already finds the new state noted.
    if (std::exchange(shownSignedOut_, now) != now) emit signedOutChanged();
}

QString RootModel::accountFirstName() const {
    if (!account_) return {};
    return QString::fromStdString(Greeting::firstName(account_->name()).value_or(""));
}

QVariantList RootModel::pendingJoins() const { return account_ ? account_->pendingJoinList() : QVariantList(); }

bool RootModel::signedOut() const {
    // A value given to setSignedOut wins over the account from then on. Without it, having no
    // account counts as signed out.
    if (signedOut_) return *signedOut_;
    return !account_ || account_->phaseKind() == AccountController::Phase::signedOut;
}

void RootModel::setSignedOut(bool signedOut) {
    signedOut_ = signedOut;
    noteSignedOut();
}

QString RootModel::page() const { return rootText(pageKey(pageFor(console_.startupError(), console_.route(), console_.paired()))); }

QString RootModel::pageTitle() const {
    const Page shown = pageFor(console_.startupError(), console_.route(), console_.paired());
    if (shown == Page::mac) {
        // The route is read without a check, so pageFor must return Page::mac only when there is
        // one. If the Mac is not found, the page's general title is used.
        if (auto mac = console_.paired().mac(console_.route()->macID)) return QString::fromStdString(mac->name());
    }
    return rootText(vintrel::pageTitle(shown));
}

QString RootModel::pageMacID() const {
    if (pageFor(console_.startupError(), console_.route(), console_.paired()) != Page::mac) return {};
    // Relies on the same rule: Page::mac implies a route.
    return QString::fromStdString(base64::encode(console_.route()->macID));
}

QString RootModel::startupError() const { return QString::fromStdString(console_.startupError().value_or("")); }

QString RootModel::route() const { return console_.route() ? rootText(routeKey(console_.route()->kind)) : QString(); }

bool RootModel::showingPalette() const { return console_.showingPalette(); }
void RootModel::setShowingPalette(bool value) { console_.setShowingPalette(value); }
bool RootModel::showingAddMac() const { return console_.showingAddMac(); }
void RootModel::setShowingAddMac(bool value) { console_.setShowingAddMac(value); }
bool RootModel::showingReportIssue() const { return console_.showingReportIssue(); }
void RootModel::setShowingReportIssue(bool value) { console_.setShowingReportIssue(value); }

QString RootModel::groupSheet() const {
    const auto& editor = console_.groupEditor();
    if (!editor) return {};
    // A set editor that is not in its Create mode is reported as a rename.
    return std::holds_alternative<GroupEditor::Create>(editor->mode) ? QStringLiteral("newGroup") : QStringLiteral("renameGroup");
}

QString RootModel::groupToDelete() const {
    return console_.groupToDelete() ? QString::fromStdString(console_.groupToDelete()->name) : QString();
}

QString RootModel::sshMac() const { return requestedMacName(console_, console_.sshRequest()); }

QString RootModel::tunnelsMac() const { return requestedMacName(console_, console_.tunnelsRequest()); }

void RootModel::dropStaleRequests() {
    // A request for a Mac that is no longer paired has nothing to show: it is
    // cleared, so no empty sheet stays open.
    const auto stale = [this](const std::optional<SSHRequest>& request) {
        // Having no request is not stale, so the setters below run just for requests that name an
        // unpaired Mac.
        return request && !console_.paired().mac(request->macID);
    };
    if (stale(console_.sshRequest())) console_.setSSHRequest(std::nullopt);
    if (stale(console_.tunnelsRequest())) console_.setTunnelsRequest(std::nullopt);
}

QString RootModel::onlineText() const {
    return QString::fromStdString(vintrel::onlineText(console_.onlineCount(), console_.paired().macs().size()));
}

bool RootModel::anyOnline() const {
    for (const auto& [id, session] : console_.sessions()) {
        if (session->status().isOnline()) return true;
    }
    return false;
}

QString RootModel::reachText() const {
    bool local = false;
    bool relay = false;
    for (const auto& [id, session] : console_.sessions()) {
        // A session that is online but has no route yet counts for neither flag, so it does not
        // show up as local. One Mac over the relay and one on the local network set both.
        if (!session->status().isOnline() || !session->route()) continue;
        (*session->route() == ConnectionRoute::relay ? relay : local) = true;
    }
    return QString::fromStdString(vintrel::reachText(local, relay));
}

QString RootModel::alertsText() const { return QString::fromStdString(vintrel::alertsText(console_.alerts().size())); }
int RootModel::alertCount() const { return static_cast<int>(console_.alerts().size()); }
QString RootModel::versionText() const { return QString::fromStdString(vintrel::versionText(ConsoleModel::appVersion())); }

QString RootModel::preference(const char* key) const {
    return preferences_ ? preferences_->value(QString::fromLatin1(key)).toString() : QString();
}


// The in-memory copy is used just when there are no preferences, so the two are not mixed.
QString RootModel::foldedGroups() const { return preferences_ ? preference(foldedKey) : foldedInMemory_; }

bool RootModel::sidebarCollapsed() const {
    return preferences_ ? preferences_->value(QString::fromLatin1(collapsedKey)).toBool() : collapsedInMemory_;
}

void RootModel::setSidebarCollapsed(bool collapsed) {
    // Stops a repeated value before it is written or signalled.
    if (collapsed == sidebarCollapsed()) return;
    if (preferences_) {
        // No signal is emitted here, because the preferences handler in the constructor does it.
        // Emitting here as well would rebuild the menus and the sidebar twice.
        preferences_->setValue(QString::fromLatin1(collapsedKey), collapsed);
    } else {
        collapsedInMemory_ = collapsed;
        emit sidebarCollapsedChanged();
    }
}

QString RootModel::sidebarToggleTip() const { return QString::fromStdString(vintrel::sidebarToggleTip(sidebarCollapsed())); }

MenuState RootModel::menuState() const {
    MenuState state;
    state.signedOut = signedOut();
    state.sidebarCollapsed = sidebarCollapsed();
    // The theme is asked instead of the preferences, so the checked entry is the one in effect
    // even when no preferences exist or a stored value was refused.
    state.appearance = Theme::shared()->appearance().toStdString();
    state.colorTheme = Theme::shared()->colorTheme().toStdString();
    state.updatesAvailable = updater_ && updater_->isAvailable();
    state.canCheckForUpdates = updater_ && updater_->canCheckForUpdates();
    return state;
}

// Fills two models from one command list: the menu bar, and a flat list of the commands that have
// a shortcut. Signing in or out changes just enabled flags, so both lists keep their shape and
// their rows are updated in place.
void RootModel::refreshMenus() {
    const std::vector<MenuCommand> commands = menuCommands(menuState());
    menuBar_.setEntries(menuBarEntries(commands));
    std::vector<MenuEntry> keys;
    for (const MenuCommand& command : commands) {
        if (command.shortcut.empty()) continue;
        MenuEntry key;
        key.title = command.title;
        key.action = command.action;
        key.shortcut = command.shortcut;
        // A disabled command stays in the list with its flag off. While signed out, Ctrl+K is
        // listed as disabled and Ctrl+Q as enabled.
        key.enabled = command.enabled;
        keys.push_back(std::move(key));
    }
    shortcuts_.setEntries(std::move(keys));
}

void RootModel::applyAppearance() {
    if (!preferences_) return;
    Theme& theme = *Theme::shared();
    const QString appearance = preference("appearance");
    // A missing or unknown mode falls back to "system".
    theme.setAppearance(appearanceMode(appearance.toStdString()) ? appearance : QStringLiteral("system"));
    const QString colorTheme = preference("colorTheme");
    // Unlike the mode, a missing or unknown color theme has no fallback here: the theme in use
    // stays.
    if (!colorTheme.isEmpty() && theme.colorThemes().contains(colorTheme)) theme.use(colorTheme);
}

void RootModel::watchSessions() {
    for (const auto& [id, session] : console_.sessions()) {
        // Each session once: a session made later at a freed address is new.
        if (!watched_.insert(session).second) continue;
        // By the time destroyed is emitted the MacSession part is gone, so the pointer serves as a
        // key and is not read through. Taking it out of sessionsToShow_ keeps a queued
        // showSessions from using a dead session.
        connect(session, &QObject::destroyed, this, [this, session](QObject* gone) {
            watched_.erase(gone);
            sessionsToShow_.erase(session);
        });
        for (auto signal : {&MacSession::statusChanged, &MacSession::macChanged, &MacSession::routeChanged,
                            &MacSession::capabilitiesChanged}) {
            // Each of these signals can change something in the sidebar row. Several often come
            // together when a Mac connects, hence the queue.
            connect(session, signal, this, [this, session] { showSessionSoon(session); });
        }
        // The status bar reads only statuses and routes.
        for (auto signal : {&MacSession::statusChanged, &MacSession::routeChanged}) {
            // A status or route change therefore has two effects: its own row through the loop
            // above, and the shared status texts through this one.
            connect(session, signal, this, &RootModel::statusChangedSoon);
        }
        // Readings arrive every few seconds from every Mac: they touch one
        // row. The session is bound here, since asking for the sender walks
        // every connection this model holds, thousands with a large fleet.
        connect(session, &MacSession::vitalsChanged, this,
                [this, session, row = base64::encode(id)] { sidebar_.setMacCpu(row, cpuOf(*session)); });
    }
}

void RootModel::showSessionSoon(MacSession* session) {
    // Read before the insert: the first session of a turn posts the call and later ones join its
    // set. Three signals from two Macs lead to one showSessions call that updates two rows.
    const bool queued = !sessionsToShow_.empty();
    sessionsToShow_.insert(session);
    if (!queued) QMetaObject::invokeMethod(this, &RootModel::showSessions, Qt::QueuedConnection);
}

void RootModel::showSessions() {
    const bool collapsed = sidebarCollapsed();
    // The set is swapped for an empty one before the loop, so a change reported meanwhile goes
    // into the new set and posts its own call instead of altering the set being walked.
    for (MacSession* session : std::exchange(sessionsToShow_, {})) {
        sidebar_.setMac(base64::encode(session->id()), sidebarMacOf(session->mac(), session), collapsed);
    }
}

void RootModel::statusChangedSoon() {
    // Each status text reads the whole fleet: once per turn, not per Mac,
    // and published only when one of them changed.
    if (std::exchange(statusQueued_, true)) return;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the texts are read, so a change that arrives while the signal is handled
        // queues another check.
        statusQueued_ = false;
        const QStringList shown = statusTexts();
        if (shown != statusShown_) emitStatus();
    }, Qt::QueuedConnection);
}

QStringList RootModel::statusTexts() const {
    // Holds what the status bar shows as plain strings, so two states can be compared as lists.
    // The online flag becomes "1" or an empty string for that purpose.
    return {onlineText(), anyOnline() ? QStringLiteral("1") : QString(), reachText(), alertsText()};
}

void RootModel::emitStatus() {
    // Remembered on direct calls as well as queued ones, so after a full refresh a queued check
    // that finds the same texts stays silent.
    statusShown_ = statusTexts();
    emit statusChanged();
}

// Collects the whole input anew and replaces the rows of both lists. Changes in a single session
// go through showSessions or setMacCpu instead, which touch one row each.
void RootModel::refreshSidebar() {
    SidebarInput input;
    input.route = console_.route();
    input.collapsed = sidebarCollapsed();
    input.groups = console_.groups();
    input.foldedGroups = foldedGroups().toStdString();
    for (const PairedMac& mac : console_.paired().macs()) {
        const auto found = console_.sessions().find(mac.id());
        // A paired Mac without a session still gets a row, shown as offline.
        input.macs.push_back(sidebarMacOf(mac, found == console_.sessions().end() ? nullptr : found->second));
    }
    // Adds one id per alert, so a Mac with three alerts is in the list three times.
    for (const FleetAlert& alert : console_.alerts()) input.alertMacs.push_back(alert.macID);
    for (const NearbyMac& nearby : console_.unpairedNearby()) input.nearby.push_back(nearby.serviceName);
    sidebar_.setRows(sidebarRows(input));
    commands_.setRows(sidebarCommands(console_.route(), input.collapsed));
}

void RootModel::go(const QString& routeKey) {
    const auto kind = routeKind(routeKey.toStdString());
    // A Mac's route needs an id that a key does not carry, so that kind is refused here and
    // openMac handles it. Unknown keys do nothing.
    if (kind && *kind != Route::Kind::mac) console_.setRoute(Route::of(*kind));
}

QString RootModel::detailTab() const { return rootText(std::string(rawValue(console_.detailTab()))); }

void RootModel::setDetailTab(const QString& tab) {
    // Text that names no tab leaves the current one as it is.
    if (auto chosen = fromRawValue<DetailTab>(tab.toStdString())) console_.setDetailTab(*chosen);
}

QString RootModel::vesk() const { return rootText(std::string(rawValue(console_.vesk()))); }

void RootModel::setVesk(const QString& vesk) {
    if (auto chosen = fromRawValue<VeskKind>(vesk.toStdString())) console_.setVesk(*chosen);
}

void RootModel::openMac(const QString& macID) {
    if (auto id = macIDOf(macID)) console_.setRoute(Route::mac(std::move(*id)));
}

void RootModel::runCommand(const QString& command) {
    // A name that is none of these three is tried as a route key, so a command row can also lead
    // to a screen.
    if (command == QLatin1String("search")) console_.setShowingPalette(true);
    else if (command == QLatin1String("addMac")) console_.setShowingAddMac(true);
    else if (command == QLatin1String("reportIssue")) console_.setShowingReportIssue(true);
    else go(command);
}

void RootModel::activate(const QString& rowKey) {
    const std::string key = rowKey.toStdString();
    // Keys are looked up in both lists, the sidebar first, and the first match is the one that
    // runs.
    for (const SidebarModel* rows : {&sidebar_, &commands_}) {
        for (const SidebarRow& row : rows->rows()) {
            if (row.key != key) continue;
            switch (row.kind) {
                case SidebarRow::Kind::screen: go(QString::fromStdString(row.route)); break;
                case SidebarRow::Kind::command: runCommand(QString::fromStdString(row.route)); break;
                case SidebarRow::Kind::mac: openMac(QString::fromStdString(row.macID)); break;
                case SidebarRow::Kind::group: showGroup(QString::fromStdString(row.groupID)); break;
                // A nearby Mac is not paired yet, so its row opens the sheet for adding one.
                case SidebarRow::Kind::nearby: console_.setShowingAddMac(true); break;
                case SidebarRow::Kind::section: break;
            }
            // The action may have changed the route and so replaced the rows being walked. Leaving
            // at once keeps both loops from touching them again.
            return;
        }
    }
}

void RootModel::toggleFolded(const QString& groupID) {
    const QString toggled = QString::fromStdString(
        toggledFoldedGroups(foldedGroups().toStdString(), groupID.toStdString()));
    if (preferences_) {
        // The refresh follows from the preferences handler; the branch without preferences has to
        // do it itself.
        preferences_->setValue(QString::fromLatin1(foldedKey), toggled);
    } else {
        foldedInMemory_ = toggled;
        refreshSidebar();
    }
}

void RootModel::showGroup(const QString& groupID) {
    const auto group = console_.groups().group(groupID.toStdString());
    if (!group) return;
    // The filter is set before the route, so the Macs screen is already narrowed when it appears.
    // A group named Office gives group:"Office".
    console_.setMacsFilter(groupFilter(*group));
    console_.setRoute(Route::of(Route::Kind::macs));
}

bool RootModel::showingJoin() const {
    // The sheet for adding a Mac goes before the join prompt. Closing it signals sheetsChanged,
    // and a prompt that is still waiting can then show.
    return account_ && !console_.showingAddMac() && account_->joinPrompt().has_value();
}

void RootModel::dismiss(const QString& sheet) {
    // Each sheet is closed by clearing the state that shows it. The join prompt is the exception
    // in where that state lives: it belongs to the account, not the console.
    if (sheet == QLatin1String("palette")) console_.setShowingPalette(false);
    else if (sheet == QLatin1String("addMac")) console_.setShowingAddMac(false);
    else if (sheet == QLatin1String("reportIssue")) console_.setShowingReportIssue(false);
    else if (sheet == QLatin1String("group")) console_.setGroupEditor(std::nullopt);
    else if (sheet == QLatin1String("deleteGroup")) console_.setGroupToDelete(std::nullopt);
    else if (sheet == QLatin1String("ssh")) console_.setSSHRequest(std::nullopt);
    else if (sheet == QLatin1String("tunnels")) console_.setTunnelsRequest(std::nullopt);
    else if (sheet == QLatin1String("join") && account_) account_->dismissJoin();
}


MacSession* RootModel::sessionOf(const QString& macID) {
    const auto id = macIDOf(macID);
    if (!id) return nullptr;
    // The id is looked up among the paired Macs first, so the console is not asked for the session
    // of a Mac that has been unpaired.
    const auto mac = console_.paired().mac(*id);
    return mac ? &console_.session(*mac) : nullptr;
}

std::vector<MenuEntry> RootModel::macMenuEntriesOf(const QString& macID) {
    MacSession* session = sessionOf(macID);
    // A Mac that is no longer paired gets an empty menu.
    if (!session) return {};
    const auto current = console_.groups().groupFor(session->id());
    return macMenuEntries(session->isPaused(), console_.groups().groups(),
                          current ? std::optional<std::string>(current->id) : std::nullopt);
}

std::vector<MenuEntry> RootModel::groupMenuEntriesOf(const QString& groupID) const {
    const auto group = console_.groups().group(groupID.toStdString());
    return group ? groupMenuEntries(*group, console_.macChoices(*group)) : std::vector<MenuEntry>();
}

// The same entries are offered in two ways: as a new list here, or through fillMacMenu into a
// model that keeps its rows when the shape is unchanged.
QVariantList RootModel::macMenu(const QString& macID) { return menuList(macMenuEntriesOf(macID)); }

QVariantList RootModel::groupMenu(const QString& groupID) { return menuList(groupMenuEntriesOf(groupID)); }

void RootModel::fillMacMenu(MenuModel* menu, const QString& macID) {
    if (menu) menu->setEntries(macMenuEntriesOf(macID));
}

void RootModel::fillGroupMenu(MenuModel* menu, const QString& groupID) {
    if (menu) menu->setEntries(groupMenuEntriesOf(groupID));
}

void RootModel::runMacMenu(const QString& macID, const QString& action, const QString& argument) {
    MacSession* session = sessionOf(macID);
    if (!session) return;
    // A copy, so the id stays usable whatever the calls below do to the session.
    const Bytes id = session->id();
    const auto open = [this, &id](DetailTab tab) {
        console_.setRoute(Route::mac(id));
        console_.setDetailTab(tab);
    };
    // SSH, tunnel and group editor requests each get a random id, so asking twice for the same Mac
    // gives two distinct requests.
    if (action == QLatin1String("open")) open(DetailTab::dashboard);
    else if (action == QLatin1String("history")) open(DetailTab::history);
    else if (action == QLatin1String("vesks")) open(DetailTab::vesks);
    else if (action == QLatin1String("forget")) open(DetailTab::management);
    else if (action == QLatin1String("ssh")) console_.setSSHRequest(SSHRequest{Uuid::random(), id});
    else if (action == QLatin1String("tunnels")) console_.setTunnelsRequest(SSHRequest{Uuid::random(), id});
    else if (action == QLatin1String("connect")) session->connect();
    else if (action == QLatin1String("reconnect")) {
        // A reconnect drops the connection and starts it again on the same session, in that order.
        // It passes false where the Disconnect entry passes true.
        session->disconnect(false);
        session->connect();
    } else if (action == QLatin1String("disconnect")) session->disconnect(true);
    else if (action == QLatin1String("moveToGroup")) console_.move(id, argument.toStdString());
    else if (action == QLatin1String("removeFromGroup")) console_.move(id, std::nullopt);
    else if (action == QLatin1String("newGroup")) console_.setGroupEditor(GroupEditor{Uuid::random(), GroupEditor::Create{{id}}});
}

void RootModel::runGroupMenu(const QString& groupID, const QString& action, const QString& argument) {
    // Looked up again when an entry is chosen, so a menu still open after its group was deleted
    // does nothing.
    const auto group = console_.groups().group(groupID.toStdString());
    if (!group) return;
    if (action == QLatin1String("show")) showGroup(groupID);
    else if (action == QLatin1String("rename")) console_.setGroupEditor(GroupEditor{Uuid::random(), GroupEditor::Rename{*group}});
    else if (action == QLatin1String("delete")) console_.setGroupToDelete(*group);
    else if (action == QLatin1String("pairNew")) console_.setShowingAddMac(true);
    else if (action == QLatin1String("addMac")) {
        // The argument is the Base64 id that groupMenuEntries stored; if it cannot be decoded, no
        // Mac is moved.
        if (auto id = macIDOf(argument)) console_.move(*id, group->id);
    }
}

void RootModel::runMenu(const QString& action) {
    // The commands are built anew so the check below goes by the present state and not by what the
    // menu showed when it opened.
    const std::vector<MenuCommand> commands = menuCommands(menuState());
    const std::string wanted = action.toStdString();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&wanted](const MenuCommand& command) { return command.action == wanted; });
    // While signed out this stops "search" but lets "quit" through. An action that is not in the
    // list is not stopped here and goes on to the comparisons.
    if (found != commands.end() && !found->enabled) return;
    if (action == QLatin1String("settings")) go(action);
    else if (action == QLatin1String("addMac")) console_.setShowingAddMac(true);
    else if (action == QLatin1String("toggleSidebar")) toggleSidebar();
    else if (action == QLatin1String("reportIssue")) console_.setShowingReportIssue(true);
    else if (action == QLatin1String("search")) console_.setShowingPalette(true);
    else if (action == QLatin1String("quit")) emit quitRequested();
    else if (action == QLatin1String("checkForUpdates")) {
        if (updater_) updater_->checkNow();
    } else if (action.startsWith(QLatin1String("route:"))) go(action.mid(6));
    else if (action.startsWith(QLatin1String("appearance:"))) {
        // Both prefixes, "appearance:" and "colorTheme:", are 11 characters long, so
        // "appearance:dark" leaves "dark". With preferences the value is stored and applied by the
        // change handler; without them it goes straight to the theme.
        if (preferences_) preferences_->setValue(QStringLiteral("appearance"), action.mid(11));
        else Theme::shared()->setAppearance(action.mid(11));
        // Needed when there are no preferences, since no change handler then moves the check mark
        // to the new entry.
        refreshMenus();
    } else if (action.startsWith(QLatin1String("colorTheme:"))) {
        if (preferences_) preferences_->setValue(QStringLiteral("colorTheme"), action.mid(11));
        else Theme::shared()->use(action.mid(11));
        refreshMenus();
    }
}

}  // namespace vintrel
