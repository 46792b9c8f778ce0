#include "PanelModels.h"

#include <algorithm>

#include "CPUVeskKit/Analysis/CPUAssessment.h"
#include "MemoryVeskKit/Models/MemoryBreakdown.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelLive/Sleep.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/Views/Theme/Indicators.h"
#include "VintrelRemote/Views/Theme/OfflineNotice.h"

namespace vintrel {
namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QVariantList texts(const std::vector<std::string>& lines) {
    QVariantList list;
    for (const auto& line : lines) list.append(qs(line));
    return list;
}

QVariantMap headline(panels::Tone tone, const std::string& text, const std::vector<std::string>& detail) {
    const auto look = panels::toneLook(tone);
    return {{"tone", qs(panels::toneName(tone))},
            {"icon", qs(look.icon)},
            {"role", qs(roleName(look.role))},
            {"text", qs(text)},
            {"detail", texts(detail)}};
}

QVariantList tableRows(const std::vector<panels::TableRow>& rows) {
    QVariantList list;
    for (const auto& row : rows)
        list.append(QVariantMap{{"pid", qint64(row.pid)}, {"name", qs(row.name)}, {"figure", qs(row.figure)}});
    return list;
}

template <class T>
QString lookName(const PanelLoad<T>& load) {
    switch (panels::loadLook(load)) {
    case panels::LoadLook::asking: return QStringLiteral("asking");
    case panels::LoadLook::failed: return QStringLiteral("failed");
    case panels::LoadLook::nothing: break;
    }
    return QStringLiteral("nothing");
}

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

void PanelHost::attach() {
    if (session_) session_->disconnect(this);
    session_ = nullptr;
    if (console_) {
        if (const auto id = base64::decode(macID_.toStdString())) {
            const auto& sessions = console_->sessions();
            if (const auto found = sessions.find(*id); found != sessions.end()) session_ = found->second;
        }
    }
    if (session_) {
        connect(session_, &MacSession::statusChanged, this, &PanelHost::changed);
        connect(session_, &MacSession::capabilitiesChanged, this, &PanelHost::changed);
        connect(session_, &MacSession::macChanged, this, &PanelHost::changed);
    }
    follow(session_);
    emit sourceChanged();
    emit changed();
}

QString PanelHost::macName() const { return session_ ? qs(session_->mac().name()) : QString(); }

bool PanelHost::actionsAllowed() const { return session_ && session_->actionsAllowed(); }

QString PanelHost::quitHelp() const { return qs(panels::quitButtonHelp(actionsAllowed(), macName().toStdString())); }

QVariantMap PanelHost::quitDialog() const {
    if (!target_) return {};
    const auto dialog = panels::quitDialog(*target_, force_, macName().toStdString());
    return {{"title", qs(dialog.title)},
            {"message", qs(dialog.message)},
            {"confirm", qs(dialog.confirm)},
            {"destructive", dialog.destructive}};
}

void PanelHost::askToQuit(ProcessEntry entry, bool force) {
    force_ = force;
    target_ = std::move(entry);
    emit quitChanged();
}

void PanelHost::confirmQuit() {
    if (!target_) return;
    const ProcessEntry entry = *target_;
    const bool force = force_;
    target_.reset();
    emit quitChanged();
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

QCoro::Task<> PanelHost::findAndAsk(QPointer<PanelHost> self, QPointer<MacSession> session, qint64 pid) {
    if (!session) co_return;
    auto loading = session->loadProcesses();
    co_await std::move(loading);
    if (!session || !self) co_return;
    const auto& list = session->processes().value();
    const auto entry = list ? list->entry(pid) : std::nullopt;
    if (!entry) {
        session->setActionMessage(ActionMessage::make("That process has already quit.", false));
        co_return;
    }
    self->askToQuit(*entry, false);
}

// ---- PanelsTabModel

QString PanelsTabModel::vesk() const { return console() ? qs(rawValue(console()->vesk())) : qs(rawValue(VeskKind::cpu)); }

void PanelsTabModel::setVesk(const QString& key) {
    const auto kind = fromRawValue<VeskKind>(key.toStdString());
    if (!kind || !console() || console()->vesk() == *kind) return;
    console()->setVesk(*kind);
}

QVariantList PanelsTabModel::chips() const {
    QVariantList list;
    for (const auto kind : allVeskKinds)
        list.append(QVariantMap{{"key", qs(rawValue(kind))}, {"symbol", qs(Vesk::symbol(kind))}});
    return list;
}

QString PanelsTabModel::introName() const {
    return qs(Vesk::veskName(console() ? console()->vesk() : VeskKind::cpu));
}

QString PanelsTabModel::introQuestion() const {
    return qs(Vesk::question(console() ? console()->vesk() : VeskKind::cpu));
}

bool PanelsTabModel::showsPanel() const {
    const auto* s = session();
    return s && (s->status().isOnline() || s->vitals().has_value());
}

QVariantMap PanelsTabModel::notice() const { return offlineNoticeMap(session()); }

void PanelsTabModel::tryNow() { offlineNoticeAction(session()); }

void PanelsTabModel::follow(MacSession* session) {
    if (console()) {
        disconnect(console(), &ConsoleModel::veskChanged, this, nullptr);
        connect(console(), &ConsoleModel::veskChanged, this, &PanelsTabModel::veskChanged);
    }
    if (session) connect(session, &MacSession::vitalsChanged, this, &PanelHost::changed);
    emit veskChanged();
}

// ---- VitalsPanelModel

void VitalsPanelModel::follow(MacSession* session) {
    if (!session) return;
    connect(session, &MacSession::vitalsChanged, this, &PanelHost::changed);
    connect(session, &MacSession::topologyChanged, this, &PanelHost::changed);
}

QVariantMap VitalsPanelModel::cpu() const {
    const auto* s = session();
    const auto& vitals = s ? s->vitals() : std::optional<MacVitals>();
    QVariantMap map{{"rows", tableRows(panels::cpuRows(vitals))}};
    if (!vitals || !vitals->cpu) return map;
    const auto& usage = *vitals->cpu;
    const auto top = vitals->topCPU.empty() ? std::nullopt : std::optional(vitals->topCPU.front());
    map["headline"] = headline(panels::cpuTone(usage, vitals->thermal),
                               CPUAssessment::headline(usage, top, vitals->thermal), {});
    if (usage.perCore.empty()) return map;
    QVariantList cores;
    for (std::size_t i = 0; i < usage.perCore.size(); ++i) {
        const double value = usage.perCore[i];
        cores.append(QVariantMap{{"index", int(i)},
                                 {"height", panels::coreBarHeight(value)},
                                 {"role", qs(roleName(levelRole(value)))},
                                 {"help", qs(panels::coreHelp(i, value))}});
    }
    map["cores"] = cores;
    map["coresNote"] = qs(panels::coresNote(s->topology(), usage.perCore.size()));
    return map;
}

QVariantMap VitalsPanelModel::memory() const {
    const auto* s = session();
    const auto& vitals = s ? s->vitals() : std::optional<MacVitals>();
    QVariantMap map{{"rows", tableRows(panels::memoryRows(vitals))}};
    if (!vitals || !vitals->memoryStats) return map;
    const MemoryAssessment assessment(*vitals->memoryStats);
    map["headline"] = headline(panels::memoryTone(assessment.tone), assessment.headline, assessment.detail);
    const MemoryBreakdown breakdown(*vitals->memoryStats);
    map["physicalNote"] = qs(ByteCountText::memory(breakdown.physical) + " installed");
    map["total"] = double(breakdown.physical);
    QVariantList segments;
    for (const auto& segment : panels::memorySegments(breakdown))
        segments.append(QVariantMap{{"value", segment.value}, {"role", qs(roleName(segment.role))}});
    map["segments"] = segments;
    QVariantList legend;
    for (const auto& entry : panels::memoryLegend(breakdown, vitals->swapUsedBytes()))
        legend.append(QVariantMap{{"role", entry.role ? qs(roleName(*entry.role)) : QString()},
                                  {"label", qs(entry.label)},
                                  {"value", qs(entry.value)}});
    map["legend"] = legend;
    return map;
}

QVariantMap VitalsPanelModel::disk() const {
    const auto* s = session();
    const auto& vitals = s ? s->vitals() : std::optional<MacVitals>();
    QVariantList volumes;
    for (const auto& row : panels::volumeRows(vitals, s && s->supports(Operation::diskIO))) {
        volumes.append(QVariantMap{{"icon", qs(row.icon)},
                                   {"name", qs(row.name)},
                                   {"pill", qs(row.pill.value_or(""))},
                                   {"fraction", row.usedFraction},
                                   {"sizes", qs(row.sizes)},
                                   {"available", qs(row.available)},
                                   {"hasRates", row.read.has_value()},
                                   {"read", qs(row.read.value_or(""))},
                                   {"write", qs(row.write.value_or(""))},
                                   {"device", qs(row.device.value_or(""))}});
    }
    QVariantList activity;
    for (const auto& row : panels::activeDiskProcesses(vitals)) {
        activity.append(QVariantMap{{"pid", qint64(row.pid)},
                                    {"name", qs(row.name)},
                                    {"read", qs(panels::readRate(row.readBytesPerSecond))},
                                    {"write", qs(panels::writeRate(row.writeBytesPerSecond))}});
    }
    return {{"volumes", volumes},
            {"activity", activity},
            {"read", qs(panels::readRate(vitals ? vitals->diskReadPerSecond : std::nullopt))},
            {"write", qs(panels::writeRate(vitals ? vitals->diskWritePerSecond : std::nullopt))}};
}

// ---- PortsPanelModel

void PortsPanelModel::follow(MacSession* session) {
    if (session) {
        connect(session, &MacSession::portsChanged, this, &PortsPanelModel::recompute);
        connect(session, &MacSession::actionMessageChanged, this, &PortsPanelModel::offerChanged);
    }
    recompute();
}

void PortsPanelModel::setFilter(const QString& filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    recompute();
}

void PortsPanelModel::recompute() {
    const auto* s = session();
    shown_ = s ? panels::portRows(s->ports(), filter_.toStdString()) : std::vector<PortInfo>();
    emit rowsChanged();
}

QVariantList PortsPanelModel::rows() const {
    QVariantList list;
    for (const auto& port : shown_)
        list.append(QVariantMap{{"port", QString::number(port.port)},
                                {"protocol", qs(rawValue(port.protocolType))},
                                {"address", qs(port.address)},
                                {"process", qs(port.processName)},
                                {"pid", QString::number(port.pid)}});
    return list;
}

QString PortsPanelModel::countText() const { return QString::number(shown_.size()) + QStringLiteral(" listening"); }

QString PortsPanelModel::emptyText() const {
    if (!shown_.empty()) return {};
    const auto* s = session();
    return s && !s->ports().empty() ? QStringLiteral("No ports match.") : QStringLiteral("Reading ports\u2026");
}

QString PortsPanelModel::freeHelp() const { return qs(panels::freeButtonHelp(actionsAllowed())); }

QString PortsPanelModel::forceOffer() const {
    const auto* s = session();
    return qs(panels::forceOffer(s && s->lastActionNeedsForce(), lastPort_).value_or(""));
}

QVariantMap PortsPanelModel::dialog() const {
    if (!confirming_) return {};
    const auto mac = macName().toStdString();
    return {{"title", qs(panels::portsDialogTitle(confirming_, force_, mac))},
            {"message", qs(panels::portsDialogMessage(*confirming_, force_, mac))},
            {"confirm", qs(panels::portsConfirmTitle(*confirming_, force_))},
            {"destructive", force_}};
}

void PortsPanelModel::askToFree(int row) {
    if (row < 0 || std::size_t(row) >= shown_.size() || !actionsAllowed()) return;
    force_ = false;
    confirming_ = shown_[std::size_t(row)];
    emit offerChanged();
}

void PortsPanelModel::askToForce() {
    if (forceOffer().isEmpty()) return;
    force_ = true;
    confirming_ = lastPort_;
    emit offerChanged();
}

void PortsPanelModel::confirm() {
    if (!confirming_) return;
    lastPort_ = confirming_;
    const PortInfo port = *confirming_;
    confirming_.reset();
    emit offerChanged();
    if (auto* s = session()) s->freePort(port, force_);
}

void PortsPanelModel::cancel() {
    if (!confirming_) return;
    confirming_.reset();
    emit offerChanged();
}

// ---- ProcessesPanelModel

ProcessesPanelModel::~ProcessesPanelModel() {
    if (loop_) loop_->cancel();
}

void ProcessesPanelModel::follow(MacSession* session) {
    if (session) {
        connect(session, &MacSession::processesChanged, this, &ProcessesPanelModel::recompute);
        connect(session, &MacSession::processOriginChanged, this, &ProcessesPanelModel::inspectorChanged);
        connect(session, &MacSession::openFilesChanged, this, &ProcessesPanelModel::inspectorChanged);
    }
    recompute();
    // A panel shown before its session was found starts asking now.
    if (loop_) {
        loop_->cancel();
        loop_.reset();
        setActive(true);
    }
}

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

QCoro::Task<> ProcessesPanelModel::refreshLoop(QPointer<ProcessesPanelModel> self, CancelToken token) {
    while (self && !token.isCancelled()) {
        QPointer<MacSession> session = self->session();
        if (!session) co_return;
        auto loading = session->loadProcesses();
        co_await std::move(loading);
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
        if (sort == sort_) return qs(name);
    return {};
}

void ProcessesPanelModel::setSort(const QString& name) {
    for (const auto& [sort, text] : sortNames) {
        if (qs(text) != name || sort == sort_) continue;
        sort_ = sort;
        recompute();
    }
}

QVariantList ProcessesPanelModel::sorts() const {
    QVariantList list;
    for (const auto& [sort, name] : sortNames) list.append(QVariantMap{{"value", qs(name)}, {"title", qs(name)}});
    return list;
}

void ProcessesPanelModel::recompute() {
    const auto* s = session();
    const auto& list = s ? s->processes().value() : std::optional<ProcessSnapshot>();
    shown_ = list ? panels::processRows(list->entries, filter_.toStdString(), sort_) : std::vector<ProcessEntry>();
    emit rowsChanged();
    emit inspectorChanged();
}

QVariantList ProcessesPanelModel::rows() const {
    QVariantList list;
    const auto mac = macName().toStdString();
    const bool allowed = actionsAllowed();
    for (const auto& entry : shown_) {
        const auto name = entry.name();
        list.append(QVariantMap{{"name", qs(name)},
                                {"executable", qs(entry.executable)},
                                {"pid", QString::number(entry.pid)},
                                {"user", qs(entry.user)},
                                {"cpu", qs(panels::cpuText(entry.cpuPercent))},
                                {"memory", qs(entry.memoryLabel())},
                                {"running", qs(entry.elapsedLabel())},
                                {"help", qs(panels::processQuitHelp(allowed, name, mac))}});
    }
    return list;
}

QString ProcessesPanelModel::countText() const {
    const auto* s = session();
    return qs(panels::processCount(s ? s->processes().value() : std::nullopt));
}

bool ProcessesPanelModel::hasList() const {
    const auto* s = session();
    return s && s->processes().value().has_value();
}

QString ProcessesPanelModel::loadLook() const {
    const auto* s = session();
    return s ? lookName(s->processes()) : QStringLiteral("asking");
}

QString ProcessesPanelModel::loadError() const {
    const auto* s = session();
    return s ? qs(s->processes().error().value_or("")) : QString();
}

bool ProcessesPanelModel::canInspect() const {
    const auto* s = session();
    return s && s->supports(Operation::processOrigin);
}

void ProcessesPanelModel::retry() {
    if (auto* s = session()) s->loadProcesses();
}

void ProcessesPanelModel::quitRow(int row, bool force) {
    if (row < 0 || std::size_t(row) >= shown_.size() || !actionsAllowed()) return;
    askToQuit(shown_[std::size_t(row)], force);
}

void ProcessesPanelModel::inspectRow(int row) {
    if (row < 0 || std::size_t(row) >= shown_.size() || !canInspect()) return;
    inspecting_ = shown_[std::size_t(row)];
    emit inspectorChanged();
    retryOrigin();
}

void ProcessesPanelModel::closeInspector() {
    if (!inspecting_) return;
    inspecting_.reset();
    emit inspectorChanged();
}

void ProcessesPanelModel::retryOrigin() {
    if (auto* s = session(); s && inspecting_) s->inspect(*inspecting_);
}

void ProcessesPanelModel::showOpenFiles() {
    if (auto* s = session(); s && inspecting_) s->loadOpenFiles(*inspecting_);
}

QVariantMap ProcessesPanelModel::inspector() const {
    const auto* s = session();
    if (!inspecting_ || !s) return {};
    const auto& entry = *inspecting_;
    QVariantMap map{{"name", qs(entry.name())},
                    {"subtitle", qs(panels::inspectorSubtitle(entry, s->mac().name()))},
                    {"chain", qs(panels::parentChain(s->processes().value(), entry))},
                    {"originLook", lookName(s->processOrigin())},
                    {"originError", qs(s->processOrigin().error().value_or(""))},
                    {"canOpenFiles", s->supports(Operation::processOpenFiles)},
                    {"filesIdle", s->openFiles().kind() == PanelLoad<OpenFilesReport>::Kind::idle},
                    {"filesLook", lookName(s->openFiles())},
                    {"filesError", qs(s->openFiles().error().value_or(""))}};
    if (const auto& report = s->processOrigin().value()) {
        map["summary"] = qs(report->origin.summary());
        const auto& details = report->origin.details;
        map["plistPath"] = qs(details && details->plistPath ? *details->plistPath : "");
        map["advice"] = headline(panels::adviceTone(report->advice.level), panels::adviceHeadline(report->advice.level),
                                 report->advice.reasons);
    }
    if (const auto& files = s->openFiles().value()) {
        map["filesNote"] = qs(files->note.value_or(""));
        QVariantList lines;
        for (const auto& file : files->files) lines.append(qs(panels::openFileLine(file)));
        map["files"] = lines;
    }
    return map;
}

}  // namespace vintrel
