/*
 * Turns the latest readings of a Mac's session into one QVariantMap per dashboard card, ready for
 * QML to show. The session's signals are all forwarded to one changed signal, after which each
 * property is computed afresh from vitals, topology and history. Nothing is cached here; the
 * picked volume path is the only state this class adds. DetailRules makes most choices and texts,
 * while this code fills the map keys and decides what a missing reading looks like.
 */
#include "DashboardModel.h"

#include "DetailRules.h"
#include "MemoryVeskKit/Models/MemoryBreakdown.h"
#include "VintrelCore/Utilities/ByteCountText.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel {

namespace {

// Boxes each value in a QVariant, so QML receives the series as a list it can index.
QVariantList numbers(const std::vector<double>& values) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(values.size()));
    for (double value : values) list.append(value);
    return list;
}

// Keeps the order of the rows and drops the pid, which the card does not receive.
QVariantList bars(const std::vector<DetailRules::ProcessBar>& rows) {
    QVariantList list;
    for (const auto& row : rows)
        list.append(QVariantMap{{QStringLiteral("name"), qtext(row.name)},
                                {QStringLiteral("value"), qtext(row.value)},
                                {QStringLiteral("fraction"), row.fraction}});
    return list;
}

// A missing figure gives 0 bytes for drawing but a dash as its text, so it does not read as a
// measured zero. Bytes go out as double, the number type of QML's JavaScript, which is exact up to
// 2^53.
QVariantMap part(const char* role, const char* label, std::optional<std::uint64_t> bytes) {
    return {{QStringLiteral("role"), QString::fromLatin1(role)},
            {QStringLiteral("label"), QString::fromLatin1(label)},
            {QStringLiteral("bytes"), bytes ? static_cast<double>(*bytes) : 0.0},
            {QStringLiteral("value"), bytes ? qtext(ByteCountText::memory(*bytes)) : QString::fromUtf8(DetailRules::dash)}};
}

}  // namespace

// Any of the six signals refreshes all cards, since every property shares the changed notifier. A
// card that starts to use other session data needs that data's signal in this list.
void DashboardModel::watch(MacSession& session) {
    for (auto signal : {&MacSession::macChanged, &MacSession::statusChanged, &MacSession::capabilitiesChanged,
                        &MacSession::vitalsChanged, &MacSession::topologyChanged, &MacSession::historyChanged})
        connect(&session, signal, this, &SessionView::changed);
}

// The path is stored without checking that the Mac reports such a volume. shownVolume looks it up
// at each read and falls back to the main disk when there is no match.
void DashboardModel::setSelectedPath(const QString& path) {
    selectedPath_ = path.toStdString();
    emit changed();
}

bool DashboardModel::hasVitals() const { return session() && session()->vitals().has_value(); }

// True only between choosing a session and its first vitals. An offline Mac does not count as
// waiting, and once vitals exist this stays false while they are held, even if the Mac then goes
// offline.
bool DashboardModel::waiting() const {
    return session() && !hasVitals() && session()->status().kind != SessionStatus::Kind::offline;
}

QString DashboardModel::waitingText() const {
    return session() ? qtext("Reading " + session()->mac().name() + "\u2026") : QString();
}

// Dims the cards whenever the session is not online, so figures still held from earlier do not
// look current.
double DashboardModel::opacity() const { return session() && session()->status().isOnline() ? 1.0 : 0.55; }

// Without a session the map is empty. With one, every key is set even before the first reading,
// with empty texts and lists standing for what is not known yet.
QVariantMap DashboardModel::cpu() const {
    QVariantMap card;
    if (!session()) return card;
    const auto& vitals = session()->vitals();
    const auto& topology = session()->topology();
    // The time comes from the console's clock, not the system's, so the age in the note follows
    // that clock. A default Date stands in when there is no console.
    const Date now = console() ? console()->clock().now() : Date{};
    card[QStringLiteral("note")] = vitals ? qtext(Format::relative(vitals->takenAt, now)) : QString();
    // Falls back to "CPU" when the topology has not arrived or names no chip.
    card[QStringLiteral("chip")] = qtext(topology && topology->chip ? *topology->chip : std::string("CPU"));
    card[QStringLiteral("cores")] = topology ? qtext(topology->coresLabel()) : QString();
    const auto load = vitals ? DetailRules::loadLine(vitals->loadAverage) : std::nullopt;
    card[QStringLiteral("load")] = load ? qtext(*load) : QString();
    const auto thermal = vitals ? DetailRules::thermalText(vitals->thermal) : std::nullopt;
    card[QStringLiteral("thermal")] = thermal ? qtext(*thermal) : QString();
    const std::optional<CPUUsage> usage = vitals ? vitals->cpu : std::nullopt;
    // An invalid QVariant reaches QML as undefined, which keeps "no reading" apart from a real
    // load of 0.
    card[QStringLiteral("total")] = usage ? QVariant(usage->total) : QVariant();
    card[QStringLiteral("user")] = usage ? qtext("User " + Format::percent(usage->user)) : QString();
    card[QStringLiteral("system")] = usage ? qtext("System " + Format::percent(usage->system)) : QString();
    QVariantList cores;
    // One entry per core, numbered from 0 in the order the reading lists them.
    if (usage)
        for (std::size_t i = 0; i < usage->perCore.size(); ++i)
            cores.append(QVariantMap{{QStringLiteral("index"), qtext(decimalText(static_cast<std::int64_t>(i)))},
                                     {QStringLiteral("fraction"), usage->perCore[i]},
                                     {QStringLiteral("text"), qtext(Format::percent(usage->perCore[i]))}});
    card[QStringLiteral("perCore")] = cores;
    // Asks for the layout even without a reading; a count of 0 gives one column.
    card[QStringLiteral("columns")] = DetailRules::perCoreColumns(usage ? usage->perCore.size() : 0);
    return card;
}

// Has two shapes: either a message explaining why there are no figures, or the figures themselves.
// The keys after the early return exist only in the second case, so QML has to test "figures"
// before using them.
QVariantMap DashboardModel::gpu() const {
    QVariantMap card;
    if (!session()) return card;
    const auto& vitals = session()->vitals();
    const std::optional<GPUSnapshot> snapshot = vitals ? vitals->gpu : std::nullopt;
    const auto state = DetailRules::gpuCardState(session()->supports(Operation::gpu), snapshot);
    // The defaults serve the figures state, where the message stays empty. Only the measuring text
    // takes the fainter tertiary colour.
    const char* message = "";
    const char* role = "textSecondary";
    switch (state) {
    case DetailRules::GPUCardState::needsUpdate: message = "Update Vintrel on this Mac to see its GPU here."; break;
    case DetailRules::GPUCardState::measuring:
        message = "Measuring\u2026";
        role = "textTertiary";
        break;
    case DetailRules::GPUCardState::noGPU: message = "This Mac reports no GPU."; break;
    case DetailRules::GPUCardState::figures: break;
    }
    card[QStringLiteral("figures")] = state == DetailRules::GPUCardState::figures;
    card[QStringLiteral("message")] = QString::fromUtf8(message);
    card[QStringLiteral("messageRole")] = QString::fromLatin1(role);
    // Guards the dereferences of the snapshot below: gpuCardState answers figures only for a
    // snapshot that exists and lists at least one GPU.
    if (state != DetailRules::GPUCardState::figures) return card;
    const auto primary = snapshot->primary();
    card[QStringLiteral("fraction")] = optionalValue(DetailRules::gpuFraction(primary));
    // An unnamed GPU is shown as "GPU".
    card[QStringLiteral("name")] = qtext(primary && !primary->name.empty() ? primary->name : std::string("GPU"));
    const auto detail = DetailRules::gpuDetail(primary);
    card[QStringLiteral("detail")] = detail ? qtext(*detail) : QString();
    const auto memoryText = DetailRules::gpuMemoryText(primary);
    card[QStringLiteral("memory")] = memoryText ? qtext(*memoryText) : QString();
    QStringList power;
    for (const auto& piece : DetailRules::powerTexts(*snapshot)) power.append(qtext(piece));
    // Tells whether the snapshot has a power reading at all. The list of texts can still be empty
    // when that reading holds no watts, so the two keys are not interchangeable.
    card[QStringLiteral("hasPower")] = snapshot->power.has_value();
    card[QStringLiteral("power")] = power;
    card[QStringLiteral("trail")] = numbers(DetailRules::gpuTrail(session()->history().live()));
    return card;
}

// The gauge and pressure are filled independently of the detailed split. A Mac that reports only
// the gauge therefore still gets a fraction and caption, but no total or legend.
QVariantMap DashboardModel::memory() const {
    QVariantMap card;
    if (!session()) return card;
    const auto& vitals = session()->vitals();
    const auto pressure = vitals ? DetailRules::pressureText(vitals->memoryPressure) : std::nullopt;
    card[QStringLiteral("pressure")] = pressure ? qtext(*pressure) : QString();
    card[QStringLiteral("pressureRole")] =
        vitals && vitals->memoryPressure ? qtext(DetailRules::pressureRole(*vitals->memoryPressure)) : QString();
    const std::optional<GaugeReading> gauge = vitals ? vitals->memory : std::nullopt;
    card[QStringLiteral("fraction")] = gauge ? QVariant(gauge->fraction) : QVariant();
    card[QStringLiteral("caption")] = gauge ? qtext(gauge->caption) : QString();
    // A physical size of 0 gives nothing to divide the parts by, so it counts as no split. The
    // order of the tests matters, as each one makes the next dereference valid.
    const bool split = vitals && vitals->memoryStats && MemoryBreakdown(*vitals->memoryStats).physical > 0;
    card[QStringLiteral("split")] = split;
    if (!split) return card;
    const MemoryBreakdown breakdown(*vitals->memoryStats);
    card[QStringLiteral("total")] = static_cast<double>(breakdown.physical);
    // Each role names a theme colour for its part. Swap has an empty role and is read from the
    // stats directly, since it lies outside physical memory and is not a share of the total.
    card[QStringLiteral("legend")] =
        QVariantList{part("accent", "App", breakdown.app),
                     part("violet", "Wired", breakdown.wired),
                     part("warning", "Compressed", breakdown.compressed),
                     part("teal", "Cached files", breakdown.cachedFiles),
                     part("track", "Free", breakdown.free),
                     part("", "Swap used", vitals->memoryStats->swapUsedBytes)};
    return card;
}

// The volume list and the shown volume are worked out separately, so the card can show the main
// disk even when the list is empty.
QVariantMap DashboardModel::disk() const {
    QVariantMap card;
    if (!session()) return card;
    const auto& vitals = session()->vitals();
    // Points into the vitals held above, or is null when there are none or they have no disk to
    // fall back on.
    const VolumeCapacity* volume = DetailRules::shownVolume(vitals, selectedPath_);
    QVariantList volumes;
    if (vitals)
        for (const VolumeCapacity& each : vitals->volumes)
            volumes.append(QVariantMap{{QStringLiteral("name"), qtext(each.name)},
                                       {QStringLiteral("path"), qtext(each.path)}});
    card[QStringLiteral("volumes")] = volumes;
    // With a single volume there is nothing to choose, so the picker appears from two on.
    card[QStringLiteral("picker")] = volumes.size() >= 2;
    card[QStringLiteral("shownPath")] = volume ? qtext(volume->path) : QString();
    card[QStringLiteral("shownName")] = volume ? qtext(volume->name) : QString();
    card[QStringLiteral("fraction")] = volume ? QVariant(volume->usedFraction()) : QVariant();
    card[QStringLiteral("sizes")] =
        volume ? qtext(ByteCountText::storage(volume->usedBytes()) + " of " + ByteCountText::storage(volume->totalBytes))
               : QString();
    const QString none = QString::fromUtf8(DetailRules::dash);
    card[QStringLiteral("available")] = volume ? qtext(ByteCountText::storage(volume->availableBytes())) : none;
    card[QStringLiteral("purgeable")] = volume ? qtext(ByteCountText::storage(volume->purgeableBytes())) : none;
    // Rates and caption use the same figures, which keeps the note about shared or whole-disk
    // activity in step with the numbers beside it.
    const auto figures = DetailRules::diskActivity(session()->supports(Operation::diskIO), vitals, volume);
    card[QStringLiteral("read")] = qtext(DetailRules::rateText(figures.read));
    card[QStringLiteral("write")] = qtext(DetailRules::rateText(figures.write));
    card[QStringLiteral("caption")] = qtext(DetailRules::diskCaption(volume, figures));
    return card;
}

// Current rates come from the vitals, but the trails come from the session's live history. The
// curves can therefore be filled while the rates still show a dash.
QVariantMap DashboardModel::network() const {
    QVariantMap card;
    if (!session()) return card;
    const auto& vitals = session()->vitals();
    const std::optional<NetworkThroughput> network = vitals ? vitals->network : std::nullopt;
    card[QStringLiteral("download")] =
        qtext(DetailRules::rateText(network ? std::optional(network->inBytesPerSecond()) : std::nullopt));
    card[QStringLiteral("upload")] =
        qtext(DetailRules::rateText(network ? std::optional(network->outBytesPerSecond()) : std::nullopt));
    const auto trail = DetailRules::networkTrail(session()->history().live());
    card[QStringLiteral("downloadTrail")] = numbers(trail.download);
    card[QStringLiteral("uploadTrail")] = numbers(trail.upload);
    // One peak serves both trails, so upload and download can be drawn to the same scale and
    // compared.
    card[QStringLiteral("peak")] = trail.peak;
    card[QStringLiteral("peakText")] = qtext("peak " + DetailRules::rateText(trail.peak));
    QVariantList interfaces;
    if (network)
        for (const auto& interface : DetailRules::activeInterfaces(*network))
            interfaces.append(QVariantMap{
                {QStringLiteral("name"), qtext(interface.name)},
                {QStringLiteral("rates"), qtext("\u2193 " + DetailRules::rateText(interface.inBytesPerSecond) +
                                                "  \u2191 " + DetailRules::rateText(interface.outBytesPerSecond))}});
    card[QStringLiteral("interfaces")] = interfaces;
    return card;
}

// Both lists are present in either return, empty before the first vitals, so QML can bind to them
// without a check.
QVariantMap DashboardModel::top() const {
    QVariantMap card;
    if (!session() || !session()->vitals()) return {{QStringLiteral("cpu"), QVariantList()}, {QStringLiteral("memory"), QVariantList()}};
    const auto& vitals = *session()->vitals();
    // The topology supplies the core count that turns a process's percentage into a share of the
    // whole CPU.
    card[QStringLiteral("cpu")] = bars(DetailRules::cpuBars(vitals.topCPU, session()->topology()));
    card[QStringLiteral("memory")] = bars(DetailRules::memoryBars(vitals.topMemory, vitals.memoryStats));
    return card;
}

}  // namespace vintrel
