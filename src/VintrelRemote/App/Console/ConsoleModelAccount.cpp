/*
 * Carries account state into the running console and gathers the console's own settings for
 * syncing. Workspace credentials and revocation lists are stored in the model first and then
 * handed to the sessions, which reconnect only where their workspace changed. A synced snapshot
 * replaces the paired list, groups and rules, while syncSnapshot() builds the same structure in
 * the other direction. lastPreferences_ links the two directions: it lets
 * preferencesMayHaveChanged() tell a new local choice from values already seen or just synced.
 */
#include <QStringList>

#include <cmath>

#include "Platform/Preferences/Preferences.h"
#include "RemoteConsoleKit/Account/ColorThemeName.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

// Reading and storing share these keys, so a renamed key would leave the user's earlier choice
// unread.
const QString appearanceKey = QStringLiteral("appearance");
const QString colorThemeKey = QStringLiteral("colorTheme");
const QString refreshIntervalKey = QStringLiteral("refreshInterval");

// Two absent ids count as the same workspace; an absent and a present one differ.
bool sameWorkspace(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

}  // namespace

// Only the workspace id decides whether sessions reconnect: new credentials for the same id are
// handed over without dropping a connection. Going from no workspace to none also counts as the
// same.
void ConsoleModel::setWorkspace(std::optional<WorkspaceCredentials> credentials, std::optional<RevocationList> list) {
    const bool same = (!credentials && !workspace_) ||
                      (credentials && workspace_ && credentials->workspaceID == workspace_->workspaceID);
    workspace_ = std::move(credentials);
    if (list) {
        // A call without a list keeps the one held as long as a workspace is set; with neither,
        // the held list is cleared.
        revocations_ = std::move(list);
    } else if (!workspace_) {
        revocations_.reset();
    }
    const std::optional<SessionWorkspace> presented = sessionWorkspace();
    // The walk uses weak pointers instead of the map, so it does not depend on sessions_ staying
    // unchanged during the calls, and a session destroyed on the way reads as null.
    std::vector<QPointer<MacSession>> current;
    for (const auto& [id, watched] : sessions_) current.emplace_back(watched.get());
    for (const QPointer<MacSession>& watched : current) {
        if (!watched) continue;
        watched->setWorkspace(presented);
        watched->setRevocations(revocations_);
        watched->deliverRevocations();
        // Macs without a workspace id keep their connection, and paused ones are not woken by a
        // change of account.
        if (!same && watched && watched->mac().workspaceID && !watched->isPaused()) {
            watched->disconnect(false);
            if (watched) watched->connect();
        }
    }
}

// An equal access returns early, so sessions hear only of real changes. No reconnect is requested
// here.
void ConsoleModel::setRelay(std::optional<RelayAccess> access) {
    if (access == relay_) return;
    relay_ = std::move(access);
    for (const auto& [id, watched] : sessions_) watched->setRelay(relay_);
}

// The Macs leave the paired list before their sessions are dropped, so the closing alert
// evaluation works on the remaining fleet.
void ConsoleModel::dropAccountMacs(const std::optional<std::string>& keeping, bool keepingHistories) {
    const std::vector<PairedMac> removed = paired_.removeAccountMacs(keeping);
    if (removed.empty()) return;
    emit pairedChanged();
    // Edited as a copy and set once after the loop, so removing many Macs publishes one new
    // history instead of one for each Mac.
    AlertHistory history = alertHistory_;
    for (const PairedMac& mac : removed) {
        dropSession(mac.id(), !keepingHistories);
        history.remove(mac.id());
        if (route_ && route_->showsMac(mac.id())) setRoute(Route::of(Route::Kind::macs));
    }
    setAlertHistory(std::move(history));
    saveAlertHistory();
    save();
    evaluateAlerts(now());
}

void ConsoleModel::deliver(RevocationList list) {
    // Only a newer list is taken: with sequence 7 held, 7 or lower is ignored and 8 is accepted.
    // With none held, the sequence must be at least 1.
    if (revocations_ ? revocations_->sequence >= list.sequence : list.sequence < 1) return;
    revocations_ = std::move(list);
    std::vector<QPointer<MacSession>> current;
    for (const auto& [id, watched] : sessions_) current.emplace_back(watched.get());
    for (const QPointer<MacSession>& watched : current) {
        if (!watched) continue;
        watched->setRevocations(revocations_);
        watched->deliverRevocations();
    }
}

// For a Mac already paired, only the workspace id is taken over; its other stored details stay. If
// that id is unchanged, nothing is saved or announced.
void ConsoleModel::addJoinedMac(PairedMac mac) {
    const auto existing = paired_.mac(mac.id());
    if (!existing) {
        paired_.add(mac);
        emit pairedChanged();
        // Read back so that the session starts from the entry the list actually holds.
        const PairedMac stored = paired_.mac(mac.id()).value_or(mac);
        session(stored).connect();
    } else {
        if (sameWorkspace(existing->workspaceID, mac.workspaceID)) return;
        paired_.setWorkspace(mac.id(), mac.workspaceID);
        emit pairedChanged();
        const auto updated = paired_.mac(mac.id());
        if (const auto found = sessions_.find(mac.id()); updated && found != sessions_.end()) {
            QPointer<MacSession> watched(found->second.get());
            watched->setMac(*updated);
            // The session is reconnected because its workspace changed; the pointer is checked
            // again in case disconnecting destroyed it.
            watched->disconnect(false);
            if (watched) watched->connect();
        }
    }
    save();
    if (onSettingsChanged) onSettingsChanged();
}

// Kinds still held back are included as they stand in memory, so the caller has to consult
// syncedKindsToTakeBack() before sending them.
ConsoleSyncSnapshot ConsoleModel::syncSnapshot() const {
    return ConsoleSyncSnapshot{.macs = paired_.macs(),
                               .rules = rules_,
                               .preferences = currentPreferences(),
                               .workspaceID = workspace_ ? std::optional(workspace_->workspaceID) : std::nullopt,
                               .groups = groups_};
}

// The snapshot's Mac list is authoritative: a paired Mac missing from it is removed along with its
// history file, so an empty list removes the whole fleet.
void ConsoleModel::applySynced(const ConsoleSyncSnapshot& snapshot) {
    applyingSynced_ = true;
    std::set<Bytes> wanted;
    for (const auto& mac : snapshot.macs) wanted.insert(mac.id());
    // A copy, since the loop removes entries from paired_.
    const std::vector<PairedMac> before = paired_.macs();
    for (const PairedMac& mac : before) {
        if (wanted.contains(mac.id())) continue;
        dropSession(mac.id(), true);
        paired_.remove(mac.id());
        if (route_ && route_->showsMac(mac.id())) setRoute(Route::of(Route::Kind::macs));
    }
    for (const PairedMac& mac : snapshot.macs) {
        const auto old = paired_.mac(mac.id());
        if (!old) {
            paired_.add(mac);
            session(mac).connect();
            continue;
        }
        if (old->nickname != mac.nickname) paired_.rename(mac.id(), mac.nickname.value_or(""));
        if (old->workspaceID != mac.workspaceID) paired_.setWorkspace(mac.id(), mac.workspaceID);
        const auto updated = paired_.mac(mac.id());
        // Compared after the edits, so a session is touched only if its entry really changed. A
        // new nickname just updates the session; a new workspace also reconnects it.
        if (!updated || *updated == *old) continue;
        if (const auto found = sessions_.find(mac.id()); found != sessions_.end()) {
            QPointer<MacSession> watched(found->second.get());
            watched->setMac(*updated);
            if (updated->workspaceID != old->workspaceID) {
                watched->disconnect(false);
                if (watched) watched->connect();
            }
        }
    }
    emit pairedChanged();
    save();
    evaluateAlerts(now());
    if (snapshot.groups != groups_) setGroups(snapshot.groups);
    if (snapshot.rules != rules_) setRules(snapshot.rules);
    storeSyncedPreferences(snapshot.preferences);
    // Taken after storing, so the next preferencesMayHaveChanged() does not report the synced
    // values as a local change.
    lastPreferences_ = currentPreferences();
    applyingSynced_ = false;
}

void ConsoleModel::tookBackSyncedKinds() {
    const std::set<std::string> kinds = takeBack_;
    if (kinds.empty()) return;
    // Written here, since a refusal keeps the kind held back; an older
    // write still queued must not land after them.
    saver_.waitUntilIdle();
    // Each kind is tried by itself. If macGroup and alertRules are held and only the groups file
    // refuses, alertRules is released and macGroup remains.
    for (const std::string& kind : kinds) {
        try {
            if (kind == ConsoleSync::Kind::macSettings) {
                // The paired list in memory may not be write over its file yet, so this kind
                // remains held back.
                if (!pairedWritable_) continue;
                store_->save(paired_.macs());
            } else if (kind == ConsoleSync::Kind::macGroup) {
                groupsFile_.save(groups_);
            } else if (kind == ConsoleSync::Kind::alertRules) {
                rulesFile_.save(rules_);
            }
            takeBack_.erase(kind);
        } catch (const std::exception&) {
            // A file still in place refuses the save: the kind stays held back.
        }
    }
    if (takeBack_ != kinds) saveTakeBack();
}

void ConsoleModel::holdBack(std::string_view kind) {
    // A kind already held needs no second write to the preferences.
    if (!takeBack_.insert(std::string(kind)).second) return;
    saveTakeBack();
}

void ConsoleModel::saveTakeBack() {
    Preferences* preferences = environment_.preferences;
    if (!preferences) return;
    QStringList kinds;
    for (const std::string& kind : takeBack_) kinds.push_back(QString::fromStdString(kind));
    // An empty set removes the key rather than storing an empty list.
    if (kinds.isEmpty()) {
        preferences->remove(QString::fromLatin1(takeBackKey));
    } else {
        preferences->setValue(QString::fromLatin1(takeBackKey), kinds);
    }
}

// Unknown appearance or theme names are ignored, and values equal to the stored ones are not
// written again.
void ConsoleModel::storeSyncedPreferences(const ConsolePreferences& synced) {
    Preferences* preferences = environment_.preferences;
    if (!preferences) return;
    if (const auto& appearance = synced.appearance;
        appearance && (*appearance == "system" || *appearance == "light" || *appearance == "dark") &&
        preferences->text(appearanceKey) != appearance) {
        preferences->setValue(appearanceKey, QString::fromStdString(*appearance));
    }
    if (const auto& theme = synced.colorTheme;
        theme && fromRawValue<ColorTheme>(*theme) && preferences->text(colorThemeKey) != theme) {
        preferences->setValue(colorThemeKey, QString::fromStdString(*theme));
    }
    if (const auto& interval = synced.refreshInterval; interval && *interval > 0) {
        // Rounds first, then limits to 1 to 300 seconds: 7.4 becomes 7, 0.2 rounds to 0 and
        // becomes 1, 900 becomes 300. Infinity becomes 1; zero, negative values and NaN already
        // fail the check above.
        const double target = std::isfinite(*interval) ? std::clamp(std::round(*interval), 1.0, 300.0) : 1.0;
        if (preferences->number(refreshIntervalKey) != target) preferences->setValue(refreshIntervalKey, target);
    }
}

ConsolePreferences ConsoleModel::currentPreferences() const {
    const Preferences* preferences = environment_.preferences;
    if (!preferences) return {};
    return ConsolePreferences{.appearance = preferences->text(appearanceKey),
                              .colorTheme = preferences->text(colorThemeKey),
                              .refreshInterval = preferences->number(refreshIntervalKey)};
}

// The new state is remembered before the hook runs, so a repeated call without a further change
// stays silent.
void ConsoleModel::preferencesMayHaveChanged() {
    ConsolePreferences current = currentPreferences();
    if (current == lastPreferences_) return;
    lastPreferences_ = std::move(current);
    if (onSettingsChanged) onSettingsChanged();
}

}  // namespace vintrel
