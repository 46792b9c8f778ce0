/*
 * Brings the console up and keeps its ticker running. start() lets one startLoading run at a time;
 * that coroutine waits for the identity, loads the paired Macs, starts the browser, creates and
 * connects the sessions, and then begins tickLoop. If the identity cannot be loaded, it publishes
 * an error and stops before any of the later steps.
 */
#include "RemoteConsoleKit/Account/KeychainConsoleIdentity.h"
#include "Platform/Preferences/Preferences.h"
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

void ConsoleModel::start() {
    // starting_ covers the wait for the secret store and identity_ the time after it. A failed
    // load leaves neither set, so start() can be called again.
    if (identity_ || starting_) return;
    starting_ = true;
    startLoading(this);
}

// The identity comes from the secret store, which answers asynchronously;
// nothing else starts until it is here.
QCoro::Task<> ConsoleModel::startLoading(QPointer<ConsoleModel> self) {
    std::string name = self->environment_.computerName().value_or("");
    if (name.empty()) name = "Vintrel Remote";
    std::optional<DeviceIdentity> loaded;
    if (self->environment_.secrets) {
        try {
            KeychainConsoleIdentity keychain(*self->environment_.secrets);
            DeviceIdentity identity = co_await keychain.loadOrCreate(name);
            loaded.emplace(std::move(identity));
        } catch (const std::exception&) {
            // Reported below; a key that could not be read is never replaced.
        }
    }
    // The model may have been destroyed during the wait above, so self is checked before its first
    // use afterwards.
    if (!self) co_return;
    self->starting_ = false;
    if (!loaded) {
        self->publish(&ConsoleModel::startupError_, std::optional<std::string>(startupErrorText),
                      &ConsoleModel::startupErrorChanged);
        co_return;
    }
    // Clears the error that an earlier failed attempt may have left on show.
    self->publish(&ConsoleModel::startupError_, std::optional<std::string>(), &ConsoleModel::startupErrorChanged);
    self->identity_ = std::move(loaded);

    try {
        self->paired_ = PairedMacList(self->store_->load());
        self->pairedWritable_ = true;
    } catch (const UnreadableFileError& error) {
        // An unreadable file still lets the list be written, unlike the failure below, which does
        // not set pairedWritable_. In both cases the list starts empty and its sync is held back,
        // so that the emptiness is not taken for a removal of all Macs.
        self->paired_ = PairedMacList();
        self->pairedWritable_ = true;
        self->holdBack(ConsoleSync::Kind::macSettings);
        self->noteUnreadable(error.file());
    } catch (const std::exception& error) {
        // Left where it is, and never saved over during this run.
        self->paired_ = PairedMacList();
        self->holdBack(ConsoleSync::Kind::macSettings);
        self->log(LogLevel::warning, "Vintrel Remote", error.what());
    }
    emit self->pairedChanged();

    if (self->environment_.makeBrowser) {
        QPointer<ConsoleModel> weak = self.data();
        self->browser_ = self->environment_.makeBrowser(
            [weak](const std::vector<NearbyMac>& nearby) {
                if (weak) weak->setNearby(nearby);
            },
            [weak](const std::string& problem) {
                if (weak) weak->log(LogLevel::warning, "Network", problem);
            });
    }
    // Set before updateAccess connects the sessions: awaitNearby measures its limit from this time
    // and does not wait at all without it.
    self->browserStarted_ = self->now();
    if (self->browser_) self->browser_->start();

    if (!self->watchingActivity_) {
        // Set on the first successful start, so the activity watcher is registered once for this
        // model; watchingNetwork_ does the same for the network.
        self->watchingActivity_ = true;
        if (self->environment_.watchActivity) self->environment_.watchActivity(*self);
    }
    self->updateAccess(self->now(), true);
    if (!self->watchingNetwork_) {
        self->watchingNetwork_ = true;
        if (self->environment_.watchNetwork) self->environment_.watchNetwork(*self);
    }
    self->environment_.prepareNotifications();
    self->lastPreferences_ = self->currentPreferences();
    if (self->environment_.preferences) {
        QObject::connect(self->environment_.preferences, &Preferences::changed, self,
                         [weak = self](const QString&) {
                             if (weak) weak->preferencesMayHaveChanged();
                         },
                         // After the writer's step, as a defaults notification
                         // comes: a synced change is recorded by then.
                         Qt::QueuedConnection);
    }
    // The copy in ticker_ lets the model stop the loop that is started with this token.
    CancelToken token;
    self->ticker_ = token;
    tickLoop(self, token);
}

QCoro::Task<> ConsoleModel::tickLoop(QPointer<ConsoleModel> self, CancelToken token) {
    // The loop sleeps before it ticks, so the first tick comes one tickInterval after start-up.
    // Model and token are checked again after each sleep, since either may have ended meanwhile.
    while (self && !token.isCancelled()) {
        Clock& clock = *self->environment_.clock;
        co_await cancellableSleep(clock, token, tickInterval);
        if (!self || token.isCancelled()) co_return;
        self->tick();
    }
}

void ConsoleModel::userInput() { lastInput_ = now(); }

void ConsoleModel::setAppActive(bool active) {
    appActive_ = active;
    // Coming to the front counts as input. Otherwise a focused session would stay idle after a
    // long absence until the first key or click.
    if (active) lastInput_ = now();
}

}  // namespace vintrel
