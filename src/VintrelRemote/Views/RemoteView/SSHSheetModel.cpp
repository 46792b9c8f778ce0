/*
 * Drives the SSH sheet from the console's request to a started terminal. followRequest notices a
 * new request and starts search(), which goes through tunnel() or probes hosts directly, and both
 * paths end in launch(). The coroutines report through setStep, and the texts and buttons are
 * derived from step_ and the session. Each flow carries a generation number; a newer flow or
 * request raises generation_, and after a wait the older flow finds itself outdated and stops
 * without touching the sheet.
 */
#include "SSHSheetModel.h"

#include <QClipboard>
#include <QGuiApplication>

#include "Platform/Desktop/DesktopLauncher.h"
#include "Platform/Preferences/Preferences.h"
#include "RemoteConsoleKit/ErrorText/ErrorText.h"
#include "RequestedSession.h"
#include "RemoteConsoleKit/SSH/SSH.h"
#include "RemoteConsoleKit/SSH/SSHProbe.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/App/Sessions/TunnelManager.h"

namespace vintrel {

namespace {

constexpr double probeTimeout = 2.5;

QStringList qList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list.push_back(QString::fromStdString(text));
    return list;
}

}  // namespace

SSHSheetModel::SSHSheetModel(QObject* parent) : QObject(parent) {}

void SSHSheetModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    // Cuts the old console's signals to this sheet, so that it can no longer move the request.
    if (console_) disconnect(console_, nullptr, this, nullptr);
    console_ = console;
    if (console_) {
        connect(console_, &ConsoleModel::sshRequestChanged, this, &SSHSheetModel::followRequest);
        connect(console_, &ConsoleModel::pairedChanged, this, &SSHSheetModel::followRequest);
        if (Preferences* preferences = console_->preferences()) {
            connect(preferences, &Preferences::changed, this, [this](const QString& key) {
                // Other preferences do not affect the sheet's texts, so only the terminal's key
                // leads to a redraw.
                if (key == QLatin1String(sshTerminalPreferenceKey.data(), static_cast<qsizetype>(sshTerminalPreferenceKey.size()))) {
                    emit changed();
                }
            });
        }
    }
    emit consoleChanged();
    // The new console may already hold a request, for which no signal would come.
    followRequest();
}

// Looked up at each call and not stored, so an unpaired Mac turns into null here at once. A caller
// must test the result.
MacSession* SSHSheetModel::session() const { return requestedSession(console_, console_ ? console_->sshRequest() : std::nullopt); }

// Runs on a changed request and on a changed set of paired Macs. The latter matters in both
// directions: a request may find its Mac only after pairing, and loses it when the Mac is removed.
void SSHSheetModel::followRequest() {
    MacSession* now = session();
    const std::optional<Uuid> id = now ? std::optional(console_->sshRequest()->id) : std::nullopt;
    // Compares request ids and not Macs: a second request for the same Mac starts over, while a
    // change to other paired Macs leaves the running flow alone.
    if (id == requestID_) return;
    requestID_ = id;
    // Outdates a flow still waiting for the earlier request, even when no new one is started
    // below.
    ++generation_;
    watch(now);
    // Set directly and not through setStep, which is silent for an equal step; the texts must be
    // read again anyway, as they may name another Mac.
    step_ = SSHStep{};
    emit requestChanged();
    emit changed();
    if (now) start();
}

void SSHSheetModel::watch(MacSession* session) {
    // Only the requested Mac is followed, so the earlier one is let go first, also when there is
    // no new one.
    if (watched_) disconnect(watched_, nullptr, this, nullptr);
    watched_ = session;
    if (!session) return;
    // The texts name the Mac and follow its policy and user name.
    connect(session, &MacSession::macChanged, this, &SSHSheetModel::changed);
    connect(session, &MacSession::capabilitiesChanged, this, &SSHSheetModel::changed);
}

void SSHSheetModel::setStep(SSHStep step) {
    if (step == step_) return;
    step_ = std::move(step);
    emit changed();
}

SSHTunnelAccess SSHSheetModel::access() const {
    const MacSession* mac = session();
    const std::optional<TunnelPolicy> policy = mac ? mac->tunnelPolicy() : std::nullopt;
    // No Mac and a Mac without a policy give the same answer, which is kept apart from a policy
    // that refuses the SSH port.
    if (!policy) return SSHTunnelAccess::noPolicy;
    return policy->allows(SSH::port) ? SSHTunnelAccess::allowed : SSHTunnelAccess::notAllowed;
}

std::optional<std::string> SSHSheetModel::userName() const {
    const MacSession* mac = session();
    // None until the capabilities have arrived; the URL and command are then built without a user
    // name.
    if (!mac || !mac->capabilities()) return std::nullopt;
    return mac->capabilities()->device.userName;
}

SSHTerminal SSHSheetModel::terminal() const {
    Preferences* preferences = console_ ? console_->preferences() : nullptr;
    // Without a console or its preferences the system's terminal is used.
    if (!preferences) return SSHTerminal::system;
    return sshTerminalPreference(
        preferences->text(QString::fromLatin1(sshTerminalPreferenceKey.data(), static_cast<qsizetype>(sshTerminalPreferenceKey.size()))));
}

std::string SSHSheetModel::macName() const {
    const MacSession* mac = session();
    return mac ? mac->mac().name() : std::string();
}

QString SSHSheetModel::title() const { return QString::fromStdString(sshTitle(macName())); }

QString SSHSheetModel::step() const {
    switch (step_.kind) {
    case SSHStep::Kind::looking: return QStringLiteral("looking");
    case SSHStep::Kind::opened: return QStringLiteral("opened");
    case SSHStep::Kind::noAnswer: return QStringLiteral("noAnswer");
    case SSHStep::Kind::failed: return QStringLiteral("failed");
    case SSHStep::Kind::offline: return QStringLiteral("offline");
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new kind lacks its case.
    return {};
}

QStringList SSHSheetModel::body() const {
    // body, steps and captions each build the full texts and take one part, so they agree as long
    // as the state between the reads is the same.
    return qList(sshStepTexts(step_, macName(), access(), userName(), terminal()).body);
}
QStringList SSHSheetModel::steps() const {
    return qList(sshStepTexts(step_, macName(), access(), userName(), terminal()).steps);
}
QStringList SSHSheetModel::captions() const {
    return qList(sshStepTexts(step_, macName(), access(), userName(), terminal()).captions);
}

QString SSHSheetModel::command() const {
    // The command is shown only once a launch has been tried; in the other steps it is empty, and
    // copy() does nothing.
    return step_.kind == SSHStep::Kind::opened ? QString::fromStdString(step_.command) : QString();
}

QVariantList SSHSheetModel::buttons() const {
    QVariantList list;
    for (const SSHButton& button : sshButtons(step_, access())) {
        // The action is the word that QML passes back to run(), which knows "start" and "tunnel".
        list.push_back(QVariantMap{{QStringLiteral("title"), QString::fromStdString(button.title)},
                                   {QStringLiteral("action"), QString::fromStdString(button.action)},
                                   {QStringLiteral("isDefault"), button.isDefault},
                                   {QStringLiteral("isCancel"), button.isCancel}});
    }
    return list;
}

void SSHSheetModel::start() {
    if (!session()) return;
    // Raising the number while passing it on makes this flow the current one and outdates any
    // before it.
    search(this, ++generation_);
}

void SSHSheetModel::openThroughTunnel() {
    if (!session()) return;
    tunnel(this, ++generation_);
}

void SSHSheetModel::run(const QString& action) {
    // While a flow runs the sheet offers only Cancel; a key that slips
    // through starts nothing beside it.
    if (step_.kind == SSHStep::Kind::looking) return;
    if (action == QLatin1String("start")) start();
    else if (action == QLatin1String("tunnel")) openThroughTunnel();
}

void SSHSheetModel::copy() const {
    if (step_.kind != SSHStep::Kind::opened) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(step_.command));
}

void SSHSheetModel::dismiss() {
    // The request belongs to the console, so it is cleared there. followRequest, which listens to
    // sshRequestChanged, then gives up the flow.
    if (console_) console_->setSSHRequest(std::nullopt);
}

// Works through a guarded pointer because the sheet can be destroyed during a wait. After each
// co_await the sheet, the session and the generation are checked again before anything is used.
// The first lines have no such check, as the caller has just made sure of the session.
QCoro::Task<> SSHSheetModel::search(QPointer<SSHSheetModel> self, std::uint64_t generation) {
    QPointer<MacSession> session = self->session();
    if (!session->status().isOnline()) {
        self->setStep(SSHStep{SSHStep::Kind::offline});
        co_return;
    }
    // Try Again shows the search under way at once, also while the
    // capabilities are asked again.
    self->setStep(SSHStep{});
    co_await session->refreshCapabilities();
    if (!self || !session || !self->current(generation)) co_return;
    // Over the relay an allowed tunnel is taken straight away, without probing hosts. If the
    // tunnel is not allowed, the search goes on and tries direct addresses all the same. The same
    // generation is passed on, so tunnel() counts as part of this flow.
    if (session->route() == ConnectionRoute::relay && self->access() == SSHTunnelAccess::allowed) {
        co_await tunnel(self, generation);
        co_return;
    }
    // Loaded before the candidates are gathered, since they are drawn from the network data as
    // well as from the device.
    co_await session->loadNetwork();
    if (!self || !session || !self->current(generation)) co_return;

    // The capabilities can still be missing after the refresh, so the device is optional.
    const std::optional<DeviceInfo> device =
        session->capabilities() ? std::optional(session->capabilities()->device) : std::nullopt;
    std::vector<std::string> candidates = SSH::candidates(device, session->network().value());
    // A probe waits on the network, not on the console's schedule.
    const SSH::Reachability found = co_await SSH::find(
        candidates, [](std::string host) { return SSHProbe::answers(std::move(host), probeTimeout, Clock::system()); });
    if (!self || !session || !self->current(generation)) co_return;

    const auto* ready = std::get_if<SSH::Reachability::Ready>(&found.value);
    if (!ready) {
        // The sheet gets the hosts that were tried, and whether the Mac is reached over the relay.
        self->setStep(SSHStep::noAnswer(std::get<SSH::Reachability::NoAnswer>(found.value).tried,
                                        session->route() == ConnectionRoute::relay));
        co_return;
    }
    const auto user = self->userName();
    // A server answered: a refused user name is what stops the login, and
    // the sheet says so as the tunnel path does.
    co_await launch(self, generation, SSH::url(user, ready->host), SSH::command(user, ready->host), false);
}

QCoro::Task<> SSHSheetModel::tunnel(QPointer<SSHSheetModel> self, std::uint64_t generation) {
    // Both are taken before the wait, and as guarded pointers, since the Mac or the console may go
    // away while the tunnel opens.
    QPointer<MacSession> session = self->session();
    QPointer<ConsoleModel> console = self->console_;
    self->setStep(SSHStep{});
    std::optional<Tunnel> opened;
    std::string problem;
    try {
        opened = co_await console->tunnels().open(session, SSH::port);
    } catch (...) {
        // The text must be made inside the handler, as std::current_exception() is null outside
        // it. The step is set only after the checks below, so a failure from an outdated flow is
        // not shown.
        problem = ErrorText::describe(std::current_exception());
    }
    if (!self || !session || !self->current(generation)) co_return;
    if (!opened) {
        self->setStep(SSHStep::failed(problem, true));
        co_return;
    }
    const auto user = self->userName();
    // The tunnel ends at a local port on this computer, so the URL and command are built from that
    // port and not from a host.
    co_await launch(self, generation, SSH::url(user, opened->localPort), SSH::command(user, opened->localPort), true);
}

QCoro::Task<> SSHSheetModel::launch(QPointer<SSHSheetModel> self, std::uint64_t generation,
                                    std::optional<std::string> url, std::optional<std::string> command,
                                    bool throughTunnel) {
    // Either value missing means the user name was refused, so no terminal is started and the
    // sheet explains why.
    if (!url || !command) {
        self->setStep(SSHStep::failed(unsafeUserSentence, throughTunnel));
        co_return;
    }
    // The id and console are copied out before the wait, because the log entry below is written
    // even if the sheet has gone by then.
    const Bytes macID = self->session()->id();
    QPointer<ConsoleModel> console = self->console_;
    const bool launched = co_await DesktopLauncher::shared().openSSH(self->terminal(), *url, sshCommandWords(*command));
    // The terminal was started whatever the sheet does now: the log tells it.
    if (console) console->logAction(macID, throughTunnel ? "Opened SSH through a tunnel" : "Opened SSH", *command, !launched);
    if (!self || !self->current(generation)) co_return;
    // A terminal that failed to start also leads to this step, with launched false, so that the
    // command can still be shown and copied.
    self->setStep(SSHStep::opened(*command, launched));
}

}  // namespace vintrel
