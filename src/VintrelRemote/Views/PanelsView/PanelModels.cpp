/*
 * Turns a Mac session's state into the values QML draws for the panels tab and the vitals, ports
 * and processes panels, and carries their actions back. A new console or Mac ID runs attach(),
 * which looks up the session, hands it to the subclass's follow() and then announces the change.
 * Quitting a process and freeing a port take two steps: asking stores a copy of the target, and
 * confirming sends it. Row numbers coming from QML index shown_, so a change to that vector must
 * be announced with rowsChanged.
 */
#include "PanelModels.h"

#include <algorithm>

#include "CPUVeskKit/Analysis/CPUAssessment.h"
#include "MemoryVeskKit/Models/MemoryBreakdown.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/Views/PanelsView/PanelLooks.h"
#include "VintrelRemote/Views/Theme/Indicators.h"
#include "VintrelRemote/Views/Theme/OfflineNotice.h"

namespace vintrel {
namespace {

QVariantList tableRows(const std::vector<panels::TableRow>& rows) {
    QVariantList list;
    for (const auto& row : rows)
        list.append(QVariantMap{{"pid", qint64(row.pid)}, {"name", panels::qtext(row.name)}, {"figure", panels::qtext(row.figure)}});
    return list;
}

// The names serve both as the titles QML shows and as the keys setSort() matches, so changing one
// here changes both.
constexpr std::array<std::pair<panels::ProcessSort, std::string_view>, 3> sortNames{{
    {panels::ProcessSort::cpu, "CPU"},
    {panels::ProcessSort::memory, "Memory"},
    {panels::ProcessSort::name, "Name"},
}};

}  // namespace

// ---- PanelHost

PanelHost::~PanelHost() = default;

void PanelHost::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    console_ = console;
    attach();
}

void PanelHost::setMacID(const QString& macID) {
    if (macID_ == macID) return;
    macID_ = macID;
    attach();
}

MacSession* PanelHost::session() const { return session_.data(); }

Date PanelHost::now() const { return (console_ ? console_->clock() : Clock::system()).now(); }

// Runs when either half of the address changes, so the console and the Mac ID may be set in any
// order. Until both lead to a known session, session_ stays null.
void PanelHost::attach() {
    // Also removes the connections the subclass made to this object in follow(). Otherwise the
    // previous Mac would keep redrawing the panel, and returning to it would double each signal.
    if (session_) QObject::disconnect(session_, nullptr, this, nullptr);
    session_ = nullptr;
    if (console_) {
        // An ID that does not decode is treated like one that is not in the console: the panel has
        // no session.
        if (const auto id = base64::decode(macID_.toStdString())) {
            const auto& sessions = console_->sessions();
            if (const auto found = sessions.find(*id); found != sessions.end()) session_ = found->second;
        }
    }
    if (session_) {
        connect(session_, &MacSession::statusChanged, this, &PanelHost::changed);
        connect(session_, &MacSession::capabilitiesChanged, this, &PanelHost::changed);
        connect(session_, &MacSession::macChanged, this, &PanelHost::changed);
        // New vitals refresh only the "updated" text here. Panels that draw from the vitals
        // connect them to changed in their own follow().
        connect(session_, &MacSession::vitalsChanged, this, &PanelHost::updatedChanged);
    }
    // Called with null as well, so that a subclass can clear its rows. It comes before the signals
    // so that QML reads rows already built for the new session.
    follow(session_);
    emit sourceChanged();
    emit changed();
}

QString PanelHost::macName() const { return session_ ? panels::qtext(session_->mac().name()) : QString(); }

bool PanelHost::actionsAllowed() const { return session_ && session_->actionsAllowed(); }

QString PanelHost::quitHelp() const { return panels::qtext(panels::quitButtonHelp(actionsAllowed(), macName().toStdString())); }

// An empty map means that no question is open.
QVariantMap PanelHost::quitDialog() const {
    if (!target_) return {};
    const auto dialog = panels::quitDialog(*target_, force_, macName().toStdString());
    return {{"title", panels::qtext(dialog.title)},
            {"message", panels::qtext(dialog.message)},
            {"confirm", panels::qtext(dialog.confirm)},
            {"destructive", dialog.destructive}};
}

// Both fields are set before the signal, because quitDialog() reads them together. A question
// already open is replaced.
void PanelHost::askToQuit(ProcessEntry entry, bool force) {
    force_ = force;
    target_ = std::move(entry);
    emit quitChanged();
}

void PanelHost::confirmQuit() {
    if (!target_) return;
    // Copied out before the reset, which destroys the stored entry. The copies also hold if a
    // handler of quitChanged asks about another process.
    const ProcessEntry entry = *target_;
    const bool force = force_;
    target_.reset();
    emit quitChanged();
    // The question closes even when the session has gone in the meantime; then nothing is sent.
    if (session_) session_->quit(entry, force);
}

void PanelHost::cancelQuit() {
    if (!target_) return;
    target_.reset();
    emit quitChanged();
}

void PanelHost::quitByPID(qint64 pid) {
    if (!actionsAllowed()) return;
    findAndAsk(this, session_, pid);
}

// Works through guarded pointers rather than this, since the panel or the session may be destroyed
// during the load. The list is loaded first so that the PID is looked up among current processes
// and the dialog can name the one it finds.
QCoro::Task<> PanelHost::findAndAsk(QPointer<PanelHost> self, QPointer<MacSession> session, qint64 pid) {
    if (!session) co_return;
    auto loading = session->loadProcesses();
    co_await std::move(loading);
    if (!session || !self) co_return;
    // Read only after the load, so the reference points into the list as it stands now.
    const auto& list = session->processes().value();
    const auto entry = list ? list->entry(pid) : std::nullopt;
    if (!entry) {
        self->sayAlreadyQuit();
        co_return;
    }
    // A quit found by PID starts as an ordinary one, not a forced one.
    self->askToQuit(*entry, false);
}

void PanelHost::sayAlreadyQuit() {
    if (session_) session_->setActionMessage(ActionMessage::make("That process has already quit.", false));
}

// ---- PanelsTabModel

QString PanelsTabModel::vesk() const { return console() ? panels::qtext(rawValue(console()->vesk())) : panels::qtext(rawValue(VeskKind::cpu)); }

// An unknown key and the kind already chosen are both ignored. Nothing is emitted here: the
// console's veskChanged comes back through the connection made in follow().
void PanelsTabModel::setVesk(const QString& key) {
    const auto kind = fromRawValue<VeskKind>(key.toStdString());
    if (!kind || !console() || console()->vesk() == *kind) return;
    console()->setVesk(*kind);
}

QVariantList PanelsTabModel::chips() const {
    QVariantList list;
    for (const auto kind : allVeskKinds)
        list.append(QVariantMap{{"key", panels::qtext(rawValue(kind))}, {"symbol", panels::qtext(Vesk::symbol(kind))}});
    return list;
}

QString PanelsTabModel::introName() const {
    return panels::qtext(Vesk::veskName(console() ? console()->vesk() : VeskKind::cpu));
}

QString PanelsTabModel::introQuestion() const {
    return panels::qtext(Vesk::question(console() ? console()->vesk() : VeskKind::cpu));
}

// A Mac that has gone offline still shows its panel if vitals were received; one that is offline
// and has none does not.
bool PanelsTabModel::showsPanel() const {
    const auto* s = session();
    return s && (s->status().isOnline() || s->vitals().has_value());
}

QVariantMap PanelsTabModel::notice() const { return offlineNoticeMap(session()); }

void PanelsTabModel::tryNow() { offlineNoticeAction(session()); }

void PanelsTabModel::follow(MacSession* session) {
    if (console()) {
        // attach() disconnects only the session, so the console's connection survives it. Without
        // this line, each new Mac ID under the same console would add another copy of the signal.
        disconnect(console(), &ConsoleModel::veskChanged, this, nullptr);
        connect(console(), &ConsoleModel::veskChanged, this, &PanelsTabModel::veskChanged);
    }
    // showsPanel() depends on whether vitals exist, so their arrival has to redraw the tab.
    if (session) connect(session, &MacSession::vitalsChanged, this, &PanelHost::changed);
    // Sent even without a session, because the console itself may have changed and with it the
    // chosen kind.
    emit veskChanged();
}

// ---- VitalsPanelModel

void VitalsPanelModel::follow(MacSession* session) {
    if (!session) return;
    connect(session, &MacSession::vitalsChanged, this, &PanelHost::changed);
    connect(session, &MacSession::topologyChanged, this, &PanelHost::changed);
}

// The map grows with what is known: the rows are there from the start, the headline needs a CPU
// reading, and the core bars need per-core figures. QML has to cope with the missing keys.
QVariantMap VitalsPanelModel::cpu() const {
    const auto* s = session();
    // The conditional yields a temporary that this reference keeps alive, so vitals is valid, just
    // empty, without a session.
    const auto& vitals = s ? s->vitals() : std::optional<MacVitals>();
    QVariantMap map{{"rows", tableRows(panels::cpuRows(vitals))}};
    if (!vitals || !vitals->cpu) return map;
    const auto& usage = *vitals->cpu;
    // The busiest process is optional, so an empty list gives the headline none instead of reading
    // front() of nothing.
    const auto top = vitals->topCPU.empty() ? std::nullopt : std::optional(vitals->topCPU.front());
    map["headline"] = panels::headlineLook(panels::cpuTone(usage, vitals->thermal),
                               CPUAssessment::headline(usage, top, vitals->thermal), {});
    if (usage.perCore.empty()) return map;
    QVariantList cores;
    for (std::size_t i = 0; i < usage.perCore.size(); ++i) {
        const double value = usage.perCore[i];
        cores.append(QVariantMap{{"index", int(i)},
                                 {"height", panels::coreBarHeight(value)},
                                 {"role", panels::qtext(roleName(levelRole(value)))},
                                 {"help", panels::qtext(panels::coreHelp(i, value))}});
    }
    map["cores"] = cores;
    // s needs no test here: vitals can hold a value only when there is a session.
    map["coresNote"] = panels::qtext(panels::coresNote(s->topology(), usage.perCore.size()));
    return map;
}

// Built in the same way as cpu(): without memory figures only the rows are returned.
QVariantMap VitalsPanelModel::memory() const {
    const auto* s = session();
    const auto& vitals = s ? s->vitals() : std::optional<MacVitals>();
    QVariantMap map{{"rows", tableRows(panels::memoryRows(vitals))}};
    if (!vitals || !vitals->memoryStats) return map;
    const MemoryAssessment assessment(*vitals->memoryStats);
    map["headline"] = panels::headlineLook(panels::memoryTone(assessment.tone), assessment.headline, assessment.detail);
    const MemoryBreakdown breakdown(*vitals->memoryStats);
    map["physicalNote"] = panels::qtext(ByteCountText::memory(breakdown.physical) + " installed");
    // Passed as a double, the number type JavaScript works with.
    map["total"] = double(breakdown.physical);
    QVariantList segments;
    for (const auto& segment : panels::memorySegments(breakdown))
        segments.append(QVariantMap{{"value", segment.value}, {"role", panels::qtext(roleName(segment.role))}});
    map["segments"] = segments;
    QVariantList legend;
    // Swap is passed separately because it comes from the vitals, not from the breakdown. A legend
    // entry without a colour gets an empty role.
    for (const auto& entry : panels::memoryLegend(breakdown, vitals->swapUsedBytes()))
        legend.append(QVariantMap{{"role", entry.role ? panels::qtext(roleName(*entry.role)) : QString()},
                                  {"label", panels::qtext(entry.label)},
                                  {"value", panels::qtext(entry.value)}});
    map["legend"] = legend;
    return map;
}

// Unlike the CPU and memory maps, this one has its four keys in each case; unknown values become
// empty lists or the text chosen for a missing rate.
QVariantMap VitalsPanelModel::disk() const {
    const auto* s = session();
    const auto& vitals = s ? s->vitals() : std::optional<MacVitals>();
    QVariantList volumes;
    // Whether the Mac supports disk I/O readings is passed along, and without a session it counts
    // as unsupported.
    for (const auto& row : panels::volumeRows(vitals, s && s->supports(Operation::diskIO))) {
        volumes.append(QVariantMap{{"icon", panels::qtext(row.icon)},
                                   {"name", panels::qtext(row.name)},
                                   {"pill", panels::qtext(row.pill.value_or(""))},
                                   {"fraction", row.usedFraction},
                                   {"sizes", panels::qtext(row.sizes)},
                                   {"available", panels::qtext(row.available)},
                                   {"hasRates", row.read.has_value()},
                                   {"read", panels::qtext(row.read.value_or(""))},
                                   {"write", panels::qtext(row.write.value_or(""))},
                                   {"device", panels::qtext(row.device.value_or(""))}});
    }
    QVariantList activity;
    for (const auto& row : panels::activeDiskProcesses(vitals)) {
        activity.append(QVariantMap{{"pid", qint64(row.pid)},
                                    {"name", panels::qtext(row.name)},
                                    {"read", panels::qtext(panels::readRate(row.readBytesPerSecond))},
                                    {"write", panels::qtext(panels::writeRate(row.writeBytesPerSecond))}});
    }
    return {{"volumes", volumes},
            {"activity", activity},
            {"read", panels::qtext(panels::readRate(vitals ? vitals->diskReadPerSecond : std::nullopt))},
            {"write", panels::qtext(panels::writeRate(vitals ? vitals->diskWritePerSecond : std::nullopt))}};
}

// ---- PortsPanelModel

void PortsPanelModel::follow(MacSession* session) {
    if (session) {
        connect(session, &MacSession::portsChanged, this, &PortsPanelModel::recompute);
        // The offer to force depends on how the last action ended, so a new action message has to
        // make QML read it again.
        connect(session, &MacSession::actionMessageChanged, this, &PortsPanelModel::offerChanged);
    }
    // Also run without a session, which empties the rows of the Mac shown before.
    recompute();
}

void PortsPanelModel::setFilter(const QString& filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    recompute();
}

// Filters once and keeps the result, so that the rows QML draws and the row number it sends back
// refer to the same vector.
void PortsPanelModel::recompute() {
    const auto* s = session();
    shown_ = s ? panels::portRows(s->ports(), filter_.toStdString()) : std::vector<PortInfo>();
    emit rowsChanged();
}

QVariantList PortsPanelModel::rows() const {
    QVariantList list;
    for (const auto& port : shown_)
        list.append(QVariantMap{{"port", QString::number(port.port)},
                                {"protocol", panels::qtext(rawValue(port.protocolType))},
                                {"address", panels::qtext(port.address)},
                                {"process", panels::qtext(port.processName)},
                                {"pid", QString::number(port.pid)}});
    return list;
}

// Counts the rows left after filtering: with ten ports and three matches it says "3 listening".
QString PortsPanelModel::countText() const { return QString::number(shown_.size()) + QStringLiteral(" listening"); }

// Rows on screen give no text. If the session has ports but none is shown, the filter hid them;
// with no ports or no session yet, the panel says it is still reading.
QString PortsPanelModel::emptyText() const {
    if (!shown_.empty()) return {};
    const auto* s = session();
    return s && !s->ports().empty() ? QStringLiteral("No ports match.") : QStringLiteral("Reading ports\u2026");
}

QString PortsPanelModel::freeHelp() const { return panels::qtext(panels::freeButtonHelp(actionsAllowed())); }

// Needs both a last action that calls for force and the port it was about, which confirm()
// remembers in lastPort_. Empty text means there is no offer.
QString PortsPanelModel::forceOffer() const {
    const auto* s = session();
    return panels::qtext(panels::forceOffer(s && s->lastActionNeedsForce(), lastPort_).value_or(""));
}

QVariantMap PortsPanelModel::dialog() const {
    if (!confirming_) return {};
    const auto mac = macName().toStdString();
    return {{"title", panels::qtext(panels::portsDialogTitle(confirming_, force_, mac))},
            {"message", panels::qtext(panels::portsDialogMessage(*confirming_, force_, mac))},
            {"confirm", panels::qtext(panels::portsConfirmTitle(*confirming_, force_))},
            {"destructive", force_}};
}

void PortsPanelModel::askToFree(int row) {
    // The row comes from QML and may be out of date, so it is checked against the current rows.
    // The sign is tested before the cast, since a negative number would turn into a huge index.
    if (row < 0 || std::size_t(row) >= shown_.size() || !actionsAllowed()) return;
    // Cleared because an earlier forced request leaves it set.
    force_ = false;
    // A copy, so a reload of the list while the dialog is open cannot change which port is being
    // confirmed.
    confirming_ = shown_[std::size_t(row)];
    emit offerChanged();
}

void PortsPanelModel::askToForce() {
    // Asks forceOffer() itself, so the action is possible exactly when the offer is shown.
    if (forceOffer().isEmpty()) return;
    force_ = true;
    confirming_ = lastPort_;
    emit offerChanged();
}

void PortsPanelModel::confirm() {
    if (!confirming_) return;
    // Remembered before sending, so that if freeing port 3000 turns out to need force, the offer
    // and askToForce() refer to that same port.
    lastPort_ = confirming_;
    // Copied because the reset on the next line destroys the stored port.
    const PortInfo port = *confirming_;
    confirming_.reset();
    emit offerChanged();
    if (auto* s = session()) s->freePort(port, force_);
}

// Leaves lastPort_ alone, so declining the dialog does not withdraw a standing offer to force.
void PortsPanelModel::cancel() {
    if (!confirming_) return;
    confirming_.reset();
    emit offerChanged();
}

// ---- ProcessesPanelModel

ProcessesPanelModel::~ProcessesPanelModel() {
    // The loop is a coroutine with a life of its own; cancelling tells it to stop at its next
    // check.
    if (loop_) loop_->cancel();
}

void ProcessesPanelModel::follow(MacSession* session) {
    // The quit button's help names the Mac and says whether actions are allowed.
    connect(this, &PanelHost::changed, this, &ProcessesPanelModel::recompute, Qt::UniqueConnection);
    if (session) {
        connect(session, &MacSession::processesChanged, this, &ProcessesPanelModel::recompute);
        connect(session, &MacSession::processOriginChanged, this, &ProcessesPanelModel::inspectorChanged);
        connect(session, &MacSession::openFilesChanged, this, &ProcessesPanelModel::inspectorChanged);
    }
    recompute();
    // A panel shown before its session was found starts asking now.
    if (loop_) {
        // The old loop may have ended for want of a session, with loop_ still set. It is cleared
        // first because setActive(true) does nothing while the panel counts as active.
        loop_->cancel();
        loop_.reset();
        setActive(true);
    }
}

// The stop branch dereferences loop_, so active() must be true exactly when loop_ is set.
void ProcessesPanelModel::setActive(bool active) {
    if (active == this->active()) return;
    if (active) {
        loop_ = CancelToken();
        refreshLoop(this, *loop_);
    } else {
        loop_->cancel();
        loop_.reset();
    }
    emit activeChanged();
}

// Asks for the process list until cancelled, pausing 5 s after each reply: a 2 s reply means about
// 7 s between requests. It holds the panel through a guarded pointer, because the panel may be
// destroyed during either wait.
QCoro::Task<> ProcessesPanelModel::refreshLoop(QPointer<ProcessesPanelModel> self, CancelToken token) {
    while (self && !token.isCancelled()) {
        // Read again each round and guarded across the load.
        QPointer<MacSession> session = self->session();
        // Ends the loop but leaves loop_ set, which is how follow() knows to start it again once a
        // session is found.
        if (!session) co_return;
        auto loading = session->loadProcesses();
        co_await std::move(loading);
        // The console is tested too, since the next line takes its clock.
        if (!self || token.isCancelled() || !self->console()) co_return;
        auto waiting = cancellableSleep(self->console()->clock(), token, 5);
        co_await std::move(waiting);
    }
}

void ProcessesPanelModel::setFilter(const QString& filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    recompute();
}

QString ProcessesPanelModel::sort() const {
    for (const auto& [sort, name] : sortNames)
        if (sort == sort_) return panels::qtext(name);
    return {};
}

// A name that is not in the table changes nothing, and choosing the current order again does not
// rebuild the rows.
void ProcessesPanelModel::setSort(const QString& name) {
    for (const auto& [sort, text] : sortNames) {
        if (panels::qtext(text) != name || sort == sort_) continue;
        sort_ = sort;
        recompute();
    }
}

QVariantList ProcessesPanelModel::sorts() const {
    QVariantList list;
    for (const auto& [sort, name] : sortNames) list.append(QVariantMap{{"value", panels::qtext(name)}, {"title", panels::qtext(name)}});
    return list;
}

// Rebuilds the filtered, sorted entries and the rows made from them in the same order, so row 4 on
// screen is shown_[4]. It also runs when the Mac's name or the allowed actions change, because
// processRow() takes both.
void ProcessesPanelModel::recompute() {
    const auto* s = session();
    const auto& list = s ? s->processes().value() : std::optional<ProcessSnapshot>();
    shown_ = list ? panels::processRows(list->entries, filter_.toStdString(), sort_) : std::vector<ProcessEntry>();
    const auto mac = macName().toStdString();
    const bool allowed = actionsAllowed();
    std::vector<ProcessRow> rows;
    rows.reserve(shown_.size());
    for (const auto& entry : shown_) rows.push_back(processRow(entry, allowed, mac));
    rows_.replace(std::move(rows));
    emit rowsChanged();
    // The inspector's parent chain is read from the list.
    if (inspecting_) emit inspectorChanged();
}

// Gives processCount() the whole list, so the filter does not affect it.
QString ProcessesPanelModel::countText() const {
    const auto* s = session();
    return panels::qtext(panels::processCount(s ? s->processes().value() : std::nullopt));
}

// True for an empty list too: the question is whether a list has arrived, not whether it has
// entries.
bool ProcessesPanelModel::hasList() const {
    const auto* s = session();
    return s && s->processes().value().has_value();
}

QString ProcessesPanelModel::loadLook() const {
    const auto* s = session();
    return s ? panels::loadLookName(s->processes()) : QStringLiteral("asking");
}

QString ProcessesPanelModel::loadError() const {
    const auto* s = session();
    return s ? panels::qtext(s->processes().error().value_or("")) : QString();
}

bool ProcessesPanelModel::canInspect() const {
    const auto* s = session();
    return s && s->supports(Operation::processOrigin);
}

// A single extra load beside the refresh loop; nothing here waits for it, and its result arrives
// through processesChanged.
void ProcessesPanelModel::retry() {
    if (auto* s = session()) s->loadProcesses();
}

void ProcessesPanelModel::quitRow(int row, bool force) {
    // The right to act is checked again here, as it may have been lost since the button was drawn.
    if (row < 0 || std::size_t(row) >= shown_.size() || !actionsAllowed()) return;
    askToQuit(shown_[std::size_t(row)], force);
}

void ProcessesPanelModel::inspectRow(int row) {
    if (row < 0 || std::size_t(row) >= shown_.size() || !canInspect()) return;
    inspect(shown_[std::size_t(row)]);
}

void ProcessesPanelModel::inspect(ProcessEntry entry) {
    // Stored before retryOrigin(), which sends whatever entry is stored here.
    inspecting_ = std::move(entry);
    emit inspectorChanged();
    retryOrigin();
}

// Keeps a copy of the entry rather than its row number, because a refresh can reorder the rows
// before an action is picked.
void ProcessesPanelModel::chooseRow(int row) {
    if (row < 0 || std::size_t(row) >= shown_.size()) return;
    chosen_ = shown_[std::size_t(row)];
}

// Looks the process up in the full current list, so one hidden by the filter still counts as
// listed. Without a session it finds nothing.
std::optional<ProcessEntry> ProcessesPanelModel::stillListed(const ProcessEntry& entry) const {
    const auto* s = session();
    return s ? panels::sameProcess(s->processes().value(), entry) : std::nullopt;
}

void ProcessesPanelModel::quitChosen(bool force) {
    if (!chosen_ || !actionsAllowed()) return;
    // Acts on the entry as listed now, not on the stored copy. If the process is gone, the user is
    // told so instead of being asked about it.
    if (const auto entry = stillListed(*chosen_)) askToQuit(*entry, force);
    else sayAlreadyQuit();
}

void ProcessesPanelModel::inspectChosen() {
    if (!chosen_ || !canInspect()) return;
    if (const auto entry = stillListed(*chosen_)) inspect(*entry);
    else sayAlreadyQuit();
}

// Only forgets the entry; inspector() then returns an empty map.
void ProcessesPanelModel::closeInspector() {
    if (!inspecting_) return;
    inspecting_.reset();
    emit inspectorChanged();
}

// Serves the first request as well as later tries, since inspect() calls it too.
void ProcessesPanelModel::retryOrigin() {
    if (auto* s = session(); s && inspecting_) s->inspect(*inspecting_);
}

// Open files load only when asked for; until then filesIdle in the inspector's map can tell QML
// that no request was made.
void ProcessesPanelModel::showOpenFiles() {
    if (auto* s = session(); s && inspecting_) s->loadOpenFiles(*inspecting_);
}

// The first group of keys is there whenever an entry is inspected and a session exists. The
// origin's and the files' own keys are added once each has a value, so their look and error texts
// cover the time before that.
QVariantMap ProcessesPanelModel::inspector() const {
    const auto* s = session();
    if (!inspecting_ || !s) return {};
    const auto& entry = *inspecting_;
    QVariantMap map{{"name", panels::qtext(entry.name())},
                    {"subtitle", panels::qtext(panels::inspectorSubtitle(entry, s->mac().name()))},
                    {"chain", panels::qtext(panels::parentChain(s->processes().value(), entry))},
                    {"originLook", panels::loadLookName(s->processOrigin())},
                    {"originError", panels::qtext(s->processOrigin().error().value_or(""))},
                    {"canOpenFiles", s->supports(Operation::processOpenFiles)},
                    {"filesIdle", s->openFiles().kind() == PanelLoad<OpenFilesReport>::Kind::idle},
                    {"filesLook", panels::loadLookName(s->openFiles())},
                    {"filesError", panels::qtext(s->openFiles().error().value_or(""))}};
    if (const auto& report = s->processOrigin().value()) {
        map["summary"] = panels::qtext(report->origin.summary());
        const auto& details = report->origin.details;
        // Both the details and the path inside them are optional. The conditional makes a
        // temporary string that lasts until qtext() has copied it.
        map["plistPath"] = panels::qtext(details && details->plistPath ? *details->plistPath : "");
        map["advice"] = panels::headlineLook(panels::adviceTone(report->advice.level), panels::adviceHeadline(report->advice.level),
                                 report->advice.reasons);
    }
    // Handled apart from the origin, since the two loads finish independently and either may be
    // missing.
    if (const auto& files = s->openFiles().value()) {
        map["filesNote"] = panels::qtext(files->note.value_or(""));
        QVariantList lines;
        for (const auto& file : files->files) lines.append(panels::qtext(panels::openFileLine(file)));
        map["files"] = lines;
    }
    return map;
}

ConsoleModel* PanelHost::console() const { return console_; }

}  // namespace vintrel
