/*
 * Presents the session's network snapshot, the network extras and the live traffic as maps and
 * lists for QML. It stores nothing itself: each getter reads the session afresh, and the three
 * session signals all lead to the one changed signal. The snapshot drives the headline and the
 * interfaces, while the extras and the traffic have their own presence tests, so one can be shown
 * without the others.
 */
#include "NetworkPanelModel.h"

#include "NetworkPanelMaps.h"
#include "NetworkPanelRules.h"
#include "PanelLoads.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

namespace {
// Joins the two absent cases, no session and no value yet, into one null. The pointer leads into
// the session's own data, so it is used within a getter and not kept, as a later load may replace
// the value.
const NetSnapshot* networkSnapshotOf(const MacSession* session) {
    if (!session || !session->network().value()) return nullptr;
    return &*session->network().value();
}
}  // namespace

void NetworkPanelModel::followLoads(MacSession& session) {
    connect(&session, &MacSession::networkChanged, this, &PanelHost::changed);
    connect(&session, &MacSession::networkExtrasChanged, this, &PanelHost::changed);
    connect(&session, &MacSession::vitalsChanged, this, &PanelHost::changed);
}

// Without a session the status is a default one, so callers need no null test of their own.
OnDemandStatus NetworkPanelModel::status() const {
    const auto* s = session();
    return s ? onDemandStatus(s->network()) : OnDemandStatus{};
}

void NetworkPanelModel::opening(MacSession& session) {
    // The callback tells whether the panel still exists. It holds a QPointer, which turns null
    // when the panel is destroyed, where a plain pointer would dangle if the callback ran later.
    panels::openNetwork(&session, [self = QPointer(this)] { return !self.isNull(); });
}

// The extras keep the value of the panel's opening.
void NetworkPanelModel::reloading(MacSession& session) { session.loadNetwork(); }

bool NetworkPanelModel::hasSnapshot() const { return networkSnapshotOf(session()) != nullptr; }

QVariantMap NetworkPanelModel::headline() const {
    const auto* snapshot = networkSnapshotOf(session());
    if (!snapshot) return {};
    const auto verdict = panels::networkVerdict(*snapshot);
    return panelmaps::headlineMap(verdict.tone, verdict.text, verdict.details);
}

QVariantMap NetworkPanelModel::primary() const {
    const auto* snapshot = networkSnapshotOf(session());
    // A snapshot may lack a primary interface, for example when the Mac is offline; the map is
    // then empty, as it is before the first load.
    if (!snapshot || !snapshot->primary) return {};
    QVariantList lines;
    // The lines come from the whole snapshot and not just the interface, and keep the order the
    // rules give them.
    for (const auto& line : panels::primaryLines(*snapshot)) {
        auto map = panelmaps::infoLine(line.label, line.value, line.dot);
        // Addresses line up in a fixed-width face; the reachability wording does not.
        map["mono"] = line.label != "Reachability";
        lines.append(map);
    }
    const auto& interface = *snapshot->primary;
    return {{"title", panels::qtext(interface.displayName())},
            {"icon", panels::qtext(panels::interfaceIcon(interface))},
            {"note", panels::qtext(interface.name)},
            {"lines", lines}};
}

QVariantList NetworkPanelModel::others() const {
    const auto* snapshot = networkSnapshotOf(session());
    QVariantList list;
    if (!snapshot) return list;
    for (const auto& interface : snapshot->otherInterfaces)
        list.append(QVariantMap{{"title", panels::qtext(interface.displayName())},
                                {"name", panels::qtext(interface.name)},
                                {"address", panels::qtext(panels::firstIPv4(interface))}});
    return list;
}

// A missing session is passed on as null, which sideLook answers with "nothing". A value wins over
// an error, so extras already loaded stay visible after a later failure.
QString NetworkPanelModel::extrasLook() const {
    const auto* s = session();
    return panelmaps::sideLook(s ? &s->networkExtras() : nullptr);
}

QString NetworkPanelModel::extrasError() const {
    const auto* s = session();
    return s ? panels::qtext(s->networkExtras().error().value_or("")) : QString();
}

QVariantList NetworkPanelModel::findings() const {
    const auto* s = session();
    // An empty list stands both for extras not loaded and for extras without findings; extrasLook
    // tells the two apart.
    if (!s || !s->networkExtras().value()) return {};
    return panels::qtexts(s->networkExtras().value()->findings());
}

QVariantList NetworkPanelModel::extrasLines() const {
    const auto* s = session();
    QVariantList list;
    if (!s || !s->networkExtras().value()) return list;
    for (const auto& line : panels::extrasLines(*s->networkExtras().value()))
        list.append(panelmaps::infoLine(line.label, line.value, line.dot));
    return list;
}

// Needs a session, its vitals and a network part within them. The order counts, as each test reads
// through the one before.
bool NetworkPanelModel::hasTraffic() const {
    const auto* s = session();
    return s && s->vitals() && s->vitals()->network;
}

QVariantList NetworkPanelModel::traffic() const {
    QVariantList list;
    // This guard is what allows the unchecked dereferences in the loop below.
    if (!hasTraffic()) return list;
    for (const auto& row : panels::trafficRows(*session()->vitals()->network))
        list.append(QVariantMap{{"name", panels::qtext(row.name)}, {"down", panels::qtext(row.down)}, {"up", panels::qtext(row.up)}});
    return list;
}

// The role comes from the history metric, so this colour follows whatever metricRole gives for
// incoming traffic, as upRole does for outgoing.
QString NetworkPanelModel::downRole() const { return panels::qtext(roleName(metricRole(HistoryMetric::networkIn))); }

QString NetworkPanelModel::upRole() const { return panels::qtext(roleName(metricRole(HistoryMetric::networkOut))); }

}  // namespace vintrel
