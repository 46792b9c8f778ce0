/*
 * Drives the sheet that lists a Mac's tunnels and opens new ones. The console's request selects
 * the session; followRequest resets the form when that request changes and watches the new
 * session. Signals from the session, the tunnel manager and the form lead to rebuild, which
 * recomputes both row lists and then emits changed. Opening a tunnel and starting the browser are
 * coroutines that can outlive the sheet, so they hold guarded pointers and check them after
 * waiting.
 */
#include "TunnelsSheetModel.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

#include "Platform/Desktop/DesktopLauncher.h"
#include "RemoteConsoleKit/ErrorText/ErrorText.h"
#include "RemoteConsoleKit/SSH/SSH.h"
#include "RequestedSession.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/App/Sessions/TunnelManager.h"

namespace vintrel {

namespace {

QString qText(const std::string& text) { return QString::fromStdString(text); }

// The name covers both loopback addresses the footnote mentions; local port 8080 gives
// "localhost:8080".
std::string localAddress(std::int64_t localPort) { return "localhost:" + decimalText(localPort); }

}  // namespace

// The first role of each list is its row identity: the port number for ports, the tunnel's id for
// tunnels. Both models are children of this object and are freed with it.
TunnelsSheetModel::TunnelsSheetModel(QObject* parent)
    : QObject(parent),
      ports_(new SheetRows({"port", "portText", "address", "processName", "buttonTitle", "tooltip", "canTunnel"}, this)),
      tunnels_(new SheetRows({"tunnelID", "title", "detail", "hasProblem", "canBrowse"}, this)) {
    // Form edits change which rows show and whether their buttons work, so setters just emit
    // formChanged and leave the rest to this connection.
    connect(this, &TunnelsSheetModel::formChanged, this, &TunnelsSheetModel::rebuild);
}

void TunnelsSheetModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    if (console_) {
        disconnect(console_, nullptr, this, nullptr);
        // The tunnel manager is a separate sender, so disconnecting the console alone would leave
        // its signal attached.
        disconnect(&console_->tunnels(), nullptr, this, nullptr);
    }
    console_ = console;
    if (console_) {
        connect(console_, &ConsoleModel::tunnelsRequestChanged, this, &TunnelsSheetModel::followRequest);
        connect(console_, &ConsoleModel::pairedChanged, this, &TunnelsSheetModel::followRequest);
        connect(&console_->tunnels(), &TunnelManager::tunnelsChanged, this, &TunnelsSheetModel::rebuild);
    }
    emit consoleChanged();
    followRequest();
}

MacSession* TunnelsSheetModel::session() const { return requestedSession(console_, console_ ? console_->tunnelsRequest() : std::nullopt); }

void TunnelsSheetModel::followRequest() {
    MacSession* now = session();
    // The dereference relies on a session being found only while the console holds a request.
    const std::optional<Uuid> id = now ? std::optional(console_->tunnelsRequest()->id) : std::nullopt;
    // Pairing changes also lead here; an unchanged request returns early so that what the user has
    // typed survives them.
    if (id == requestID_) return;
    requestID_ = id;
    watch(now);
    // Every showing starts with an empty form.
    portText_.clear();
    filter_.clear();
    // An opening begun under the previous request stops without touching this flag, so it has to
    // be lowered here or the new form would stay blocked.
    opening_ = false;
    problem_.clear();
    emit requestChanged();
    emit formChanged();
    // The policy shown is the Mac's current one; a failed refresh keeps the last.
    if (now) now->refreshCapabilities();
}

void TunnelsSheetModel::watch(MacSession* session) {
    if (watched_) disconnect(watched_, nullptr, this, nullptr);
    watched_ = session;
    if (!session) return;
    // One loop can connect them all because these signals share a signature.
    for (auto signal : {&MacSession::macChanged, &MacSession::statusChanged, &MacSession::capabilitiesChanged,
                        &MacSession::portsChanged}) {
        connect(session, signal, this, &TunnelsSheetModel::rebuild);
    }
}

TunnelsContent TunnelsSheetModel::content() const {
    const MacSession* mac = session();
    if (!mac) return TunnelsContent::notConnected;
    return tunnelsContent(mac->status().isOnline(), mac->tunnelPolicy());
}

std::vector<PortInfo> TunnelsSheetModel::listening() const {
    const MacSession* mac = session();
    const std::optional<TunnelPolicy> policy = mac ? mac->tunnelPolicy() : std::nullopt;
    if (!policy) return {};
    return tunnelListeningPorts(mac->ports(), *policy);
}

// Ids arrive from QML as text, so they are compared as text. The result points into the manager's
// list: use it at once and don't keep it across a change to that list or a co_await.
const Tunnel* TunnelsSheetModel::tunnel(const QString& id) const {
    if (!console_) return nullptr;
    for (const Tunnel& tunnel : console_->tunnels().tunnels()) {
        if (qText(tunnel.id.text()) == id) return &tunnel;
    }
    return nullptr;
}

void TunnelsSheetModel::rebuild() {
    const MacSession* mac = session();
    std::vector<QVariantMap> tunnelRows;
    std::vector<QVariantMap> portRows;
    if (mac && showsTunnels()) {
        for (const Tunnel& tunnel : console_->tunnels().tunnels()) {
            // The manager holds tunnels of other Macs too.
            if (tunnel.macID != mac->id()) continue;
            tunnelRows.push_back({{QStringLiteral("tunnelID"), qText(tunnel.id.text())},
                                  {QStringLiteral("title"), qText(tunnelTitle(tunnel))},
                                  {QStringLiteral("detail"), qText(tunnelDetail(tunnel))},
                                  {QStringLiteral("hasProblem"), tunnel.problem.has_value()},
                                  {QStringLiteral("canBrowse"), tunnel.remotePort != SSH::port}});
        }
    }
    if (mac && showsForm()) {
        for (const PortInfo& port : tunnelFilteredPorts(listening(), filter_)) {
            // A port counts as active only if a tunnel leads to the same port on this same Mac;
            // port 3000 tunnelled to another Mac still offers "Tunnel" here. While an opening is
            // under way, no row can start another.
            const bool active = std::ranges::any_of(console_->tunnels().tunnels(), [&](const Tunnel& tunnel) {
                return tunnel.macID == mac->id() && tunnel.remotePort == port.port;
            });
            const QString number = QString::number(port.port);
            portRows.push_back({{QStringLiteral("port"), static_cast<int>(port.port)},
                                {QStringLiteral("portText"), number},
                                {QStringLiteral("address"), qText(port.address)},
                                {QStringLiteral("processName"), qText(port.processName)},
                                {QStringLiteral("buttonTitle"), active ? QStringLiteral("Active") : QStringLiteral("Tunnel")},
                                {QStringLiteral("tooltip"), active ? QStringLiteral("A tunnel to this port is open below")
                                                                   : QStringLiteral("Open a tunnel to port ") + number},
                                {QStringLiteral("canTunnel"), !active && !opening_}});
        }
    }
    // Without a session both vectors are still empty, which clears the lists.
    tunnels_->set(std::move(tunnelRows));
    ports_->set(std::move(portRows));
    // Comes after both lists are set, because emptyText reads the row count of ports_.
    emit changed();
}

QString TunnelsSheetModel::title() const {
    const MacSession* mac = session();
    return mac ? qText("Tunnels to " + mac->mac().name()) : QString();
}

QString TunnelsSheetModel::contentText() const {
    const MacSession* mac = session();
    return mac ? qText(tunnelsContentText(content(), mac->mac().name())) : QString();
}

// With tunnels turned off on the Mac the list still shows, so tunnels already there remain
// visible.
bool TunnelsSheetModel::showsTunnels() const {
    const TunnelsContent shown = content();
    return shown == TunnelsContent::form || shown == TunnelsContent::turnedOff;
}

QString TunnelsSheetModel::footnote() const {
    return QStringLiteral(
        "Each tunnel listens on this computer only (127.0.0.1 and ::1) and closes when Vintrel Remote quits. On the same network the Mac is reached directly; elsewhere through the relay.");
}

QString TunnelsSheetModel::sshOnlyNote() const {
    const MacSession* mac = session();
    const std::optional<TunnelPolicy> policy = mac ? mac->tunnelPolicy() : std::nullopt;
    // A policy exists only when there is a session, so mac is not null past this check.
    if (!showsForm() || !policy || policy->mode != TunnelPolicy::Mode::ssh) return {};
    return qText(mac->mac().name() + " allows SSH only (port 22). Its person can allow more ports in Vintrel's settings.");
}

void TunnelsSheetModel::setPortText(const QString& text) {
    // Returning on equal text spares a rebuild when QML writes back the value it just read.
    if (portText_ == text) return;
    portText_ = text;
    emit formChanged();
}

void TunnelsSheetModel::setFilter(const QString& filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    emit formChanged();
}

void TunnelsSheetModel::setProblem(const QString& problem) {
    if (problem_ == problem) return;
    problem_ = problem;
    emit formChanged();
}

QString TunnelsSheetModel::openTitle() const {
    return opening_ ? QStringLiteral("Opening\u2026") : QStringLiteral("Open Tunnel");
}

QString TunnelsSheetModel::listeningText() const { return QString::number(listening().size()) + QStringLiteral(" listening"); }

QString TunnelsSheetModel::emptyText() const {
    const MacSession* mac = session();
    if (!mac || ports_->rowCount() > 0) return {};
    // The two flags tell the causes apart: whether the Mac reports any ports, and whether the
    // policy leaves any. If 5 are reported, 3 allowed and the filter matches none, both are true
    // and the filter is the cause.
    return qText(tunnelPortsEmptyText(!mac->ports().empty(), !listening().empty()));
}

void TunnelsSheetModel::openTypedPort() {
    const std::optional<std::int64_t> port = typedPort(portText_);
    if (!port) {
        setProblem(QString::fromLatin1(typePortProblem));
        return;
    }
    open(static_cast<int>(*port));
}

// Typed ports and direct calls both pass here, so the policy check covers them alike. An unknown
// policy refuses as well.
void TunnelsSheetModel::open(int port) {
    MacSession* mac = session();
    if (!mac || opening_) return;
    const std::optional<TunnelPolicy> policy = mac->tunnelPolicy();
    if (!policy || !policy->allows(port)) {
        setProblem(qText(tunnelRefusal(mac->mac().name(), port)));
        return;
    }
    // The task starts running at once and goes on after its handle is dropped; opening_ is already
    // set when this call returns.
    openPort(this, requestID_, port);
}

// Static with a guarded self, since the sheet may be destroyed while the tunnel opens. The request
// id is copied at the start to recognise a later showing.
QCoro::Task<> TunnelsSheetModel::openPort(QPointer<TunnelsSheetModel> self, std::optional<Uuid> request, std::int64_t port) {
    QPointer<MacSession> session = self->session();
    QPointer<ConsoleModel> console = self->console_;
    self->opening_ = true;
    // Set directly rather than through setProblem, so that one formChanged covers both fields.
    self->problem_.clear();
    emit self->formChanged();
    std::string problem;
    bool opened = false;
    try {
        co_await console->tunnels().open(session, port);
        opened = true;
    } catch (...) {
        problem = ErrorText::describe(std::current_exception());
    }
    // A sheet shown anew since then has a form of its own.
    if (!self || self->requestID_ != request) co_return;
    self->opening_ = false;
    // After a failure the typed port stays, ready for another try.
    if (opened) self->portText_.clear();
    else self->problem_ = qText(problem);
    emit self->formChanged();
}

void TunnelsSheetModel::copy(const QString& tunnelID) const {
    const Tunnel* found = tunnel(tunnelID);
    if (!found) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(qText(localAddress(found->localPort)));
}

void TunnelsSheetModel::openInBrowser(const QString& tunnelID) {
    const Tunnel* found = tunnel(tunnelID);
    // Passes the port by value, as the tunnel may be gone by the time the browser answers.
    if (found) browse(this, found->localPort);
}

QCoro::Task<> TunnelsSheetModel::browse(QPointer<TunnelsSheetModel> self, std::int64_t localPort) {
    const std::string address = "http://" + localAddress(localPort);
    const bool started = co_await DesktopLauncher::shared().openURL(qText(address));
    // A browser that did not start is told, with the address to open by hand.
    if (self && !started) self->setProblem(qText("The browser did not start. Open " + address + " in a browser yourself."));
}

void TunnelsSheetModel::close(const QString& tunnelID) {
    const Tunnel* found = tunnel(tunnelID);
    if (found && console_) console_->tunnels().close(found->id);
}

void TunnelsSheetModel::dismiss() {
    // The form is reset by followRequest once the console signals the change.
    if (console_) console_->setTunnelsRequest(std::nullopt);
}

}  // namespace vintrel
