/*
 * Shapes the session's GPU snapshot and its trails of readings into the maps and lists the GPU
 * panel draws. Most getters first ask shown() for the index of the GPU on display and return
 * something empty when there is none. Session signals arrive through follow(), which also carries
 * out an opening that was asked for before a session existed. The panel itself keeps just the
 * picked id and that pending wish; the readings stay in the session.
 */
#include "VintrelRemote/Views/PanelsView/GPUPanelModel.h"

#include "GPUVeskKit/Models/Watts.h"
#include "VintrelRemote/App/Sessions/MacSession.h"
#include "VintrelRemote/Views/PanelsView/GPUPanelRules.h"
#include "VintrelRemote/Views/PanelsView/PanelLoads.h"
#include "VintrelRemote/Views/PanelsView/PanelLooks.h"
#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel {

using panels::qtext;

namespace {

constexpr std::string_view powerNote = "from macOS's energy counters";
constexpr std::string_view neuralEngineNote =
    "macOS reports no Neural Engine utilization without administrator rights, so its power draw is shown instead.";

// The rules name the tone as text; a name other than "good" or "warning" becomes neutral.
panels::Tone toneNamed(const std::string& name) {
    if (name == "good") return panels::Tone::good;
    if (name == "warning") return panels::Tone::warning;
    return panels::Tone::neutral;
}

QVariantList numbers(const std::vector<double>& values) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(values.size()));
    for (const double value : values) list.append(value);
    return list;
}

}  // namespace

// A reading brings the snapshot and both trails one after another: only the
// rings and the history read the trails, so only they follow them.
GPUPanelModel::GPUPanelModel(QObject* parent) : PanelHost(parent) {
    // Passing contentChanged on as historyChanged refreshes the rings and the charts too when the
    // session or the picked GPU changes, since both depend on the GPU shown. The reverse isn't
    // connected, so a new trail leaves the rest of the panel alone.
    connect(this, &GPUPanelModel::contentChanged, this, &GPUPanelModel::historyChanged);
}

void GPUPanelModel::follow(MacSession* session) {
    if (session) {
        connect(session, &MacSession::gpuChanged, this, &GPUPanelModel::contentChanged);
        connect(session, &MacSession::gpuHistoryChanged, this, &GPUPanelModel::historyChanged);
        connect(session, &MacSession::neuralEngineHistoryChanged, this, &GPUPanelModel::historyChanged);
    }
    // Emitted without a session as well, so the panel drops the values of the one it followed
    // before.
    emit contentChanged();
    // A panel opened before its session was found opens now.
    if (session && wantsOpening_) open();
}

// Without a session the wish is only noted, and follow() calls here again when one arrives. That
// call clears the wish, so later sessions don't open the panel by themselves. It works only if
// session() already returns the new session when follow() runs.
void GPUPanelModel::open() {
    wantsOpening_ = session() == nullptr;
    if (auto* s = session()) panels::openGPU(s);
}

void GPUPanelModel::retry() {
    if (auto* s = session()) s->loadGPU();
}

// An empty id means no choice and is stored as nullopt, which leaves the pick to shownGPU().
void GPUPanelModel::setSelectedID(const QString& id) {
    auto chosen = id.isEmpty() ? std::nullopt : std::optional(id.toStdString());
    if (chosen == selectedID_) return;
    selectedID_ = std::move(chosen);
    emit contentChanged();
}

// Null without a session or before the first reading. The pointer leads into the session's load,
// so fetch it anew in each getter and don't store it.
const GPUSnapshot* GPUPanelModel::snapshot() const {
    const auto* s = session();
    if (!s || !s->gpu().value()) return nullptr;
    return &*s->gpu().value();
}

// The index counts into the gpus of the current snapshot and means nothing for a later one. A
// value here also implies that snapshot() isn't null, which is why the getters below dereference
// it after checking only the index.
std::optional<std::size_t> GPUPanelModel::shown() const {
    const auto* snap = snapshot();
    return snap ? panels::shownGPU(*snap, selectedID_) : std::nullopt;
}

QString GPUPanelModel::loadLook() const { return panels::loadLookOf(session(), &MacSession::gpu); }

QString GPUPanelModel::loadError() const { return panels::loadErrorOf(session(), &MacSession::gpu); }

bool GPUPanelModel::hasGPU() const { return shown().has_value(); }

QVariantMap GPUPanelModel::headline() const {
    const auto* snap = snapshot();
    if (!snap) return {};
    // A snapshot may have no GPU to show, so the index can be empty here; the rules receive it as
    // it is and choose the words for that case too.
    const auto index = shown();
    std::vector<std::string> detail;
    if (auto line = panels::gpuDetail(*snap, index)) detail.push_back(std::move(*line));
    return panels::headlineLook(toneNamed(panels::gpuTone(*snap, index)), panels::gpuHeadline(*snap, index), detail);
}

QVariantList GPUPanelModel::picker() const {
    const auto* snap = snapshot();
    QVariantList list;
    if (!snap || snap->gpus.size() < 2) return list;
    for (const auto& gpu : snap->gpus) list.append(QVariantMap{{"value", qtext(gpu.id())}, {"title", qtext(gpu.name)}});
    return list;
}

// This is the GPU really on display, so it can be set while selectedID is still empty.
QString GPUPanelModel::shownID() const {
    const auto index = shown();
    return index ? qtext(snapshot()->gpus[*index].id()) : QString();
}

QVariantList GPUPanelModel::rings() const {
    const auto index = shown();
    QVariantList list;
    if (!index) return list;
    const auto& snap = *snapshot();
    const auto& gpu = snap.gpus[*index];
    std::vector<panels::GPURingLook> looks{panels::memoryRing(gpu, panels::shownFacts(snap, index)),
                                           panels::busyRing(gpu)};
    // The Neural Engine ring comes last and only on a Mac that has one, so there are two rings or
    // three. It reads the trail as well as the snapshot, which is why rings follow historyChanged.
    if (snap.hasNeuralEngine) looks.push_back(panels::neuralEngineRing(snap, session()->neuralEngineHistory()));
    for (const auto& ring : looks)
        list.append(QVariantMap{{"title", qtext(ring.title)},
                                {"fraction", panels::qfraction(ring.fraction)},
                                {"role", ring.role ? qtext(roleName(*ring.role)) : QString()},
                                {"value", qtext(ring.value)},
                                {"caption", qtext(ring.caption)}});
    return list;
}

QVariantMap GPUPanelModel::history() const {
    const auto index = shown();
    if (!index) return {};
    const auto& trails = session()->gpuHistory();
    // Trails are kept per GPU id, so picking another GPU shows that one's own readings. The Neural
    // Engine has a single trail, whichever GPU is shown.
    const auto found = trails.find(snapshot()->gpus[*index].id());
    // One arm is a stored trail and the other a temporary, so the expression yields a copy, and
    // binding it to a const reference keeps that copy alive until the function returns. A GPU
    // without a trail yet counts as one with no readings.
    const auto& busy = found != trails.end() ? found->second : MacSession::Trail();
    const auto& ane = session()->neuralEngineHistory();
    const auto look = panels::historyLook(busy.size(), ane.size(), snapshot()->hasNeuralEngine);
    // The latest values are the last entries of the trails; back() is undefined on an empty
    // vector-like trail, hence the empty() checks.
    return {{"busy", numbers(busy)},
            {"ane", numbers(ane)},
            {"busySeries", look.busySeries},
            {"measuring", look.measuring},
            {"aneSeries", look.aneSeries},
            {"busyLatest", busy.empty() ? QString() : qtext(Format::percent(busy.back()))},
            {"aneLatest", ane.empty() ? QString() : qtext(Watts::label(ane.back()))}};
}

QString GPUPanelModel::detailsNote() const {
    const auto index = shown();
    return index ? qtext(snapshot()->gpus[*index].registryClass) : QString();
}

QVariantList GPUPanelModel::detailRows() const {
    const auto index = shown();
    QVariantList list;
    if (!index) return list;
    for (const auto& row : panels::gpuDetailRows(snapshot()->gpus[*index], panels::shownFacts(*snapshot(), index)))
        list.append(QVariantMap{{"label", qtext(row.label)}, {"value", qtext(row.value)}});
    return list;
}

// Depends on the snapshot as a whole, not on the GPU picked. The waiting text is filled only while
// the snapshot has no power reading, and the note on the Neural Engine only where there is one.
QVariantMap GPUPanelModel::power() const {
    const auto* snap = snapshot();
    if (!snap) return {};
    QVariantList bars;
    for (const auto& bar : panels::powerBars(*snap))
        bars.append(QVariantMap{{"label", qtext(bar.label)},
                                {"fill", panels::qfraction(bar.fill)},
                                {"value", qtext(bar.value)},
                                {"role", qtext(roleName(bar.role))}});
    return {{"note", qtext(powerNote)},
            {"bars", bars},
            {"waiting", snap->power ? QString() : qtext(panels::powerWaiting(*snap))},
            {"aneNote", snap->hasNeuralEngine ? qtext(neuralEngineNote) : QString()}};
}

// A loaded snapshot with no processes gives "0", while no snapshot gives an empty text, so the two
// can be told apart.
QString GPUPanelModel::processesNote() const {
    const auto* snap = snapshot();
    return snap ? QString::number(snap->processes.size()) : QString();
}

QVariantList GPUPanelModel::processRows() const {
    const auto* snap = snapshot();
    QVariantList list;
    if (!snap) return list;
    for (const auto& row : panels::gpuProcessRows(snap->processes))
        list.append(QVariantMap{{"pid", QStringLiteral("PID ") + QString::number(row.pid)},
                                {"name", qtext(row.name)},
                                {"fill", panels::qfraction(row.fill)},
                                {"percent", qtext(row.percent)}});
    return list;
}

}  // namespace vintrel
