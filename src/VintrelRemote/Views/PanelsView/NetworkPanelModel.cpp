#include "NetworkPanelModel.h"

#include "NetworkPanelMaps.h"
#include "NetworkPanelRules.h"
#include "PanelLoads.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

namespace {
const NetSnapshot* networkSnapshotOf(const MacSession* session) {
    if (!session || !session->network().value()) return nullptr;
    return &*session->network().value();
}
}  // namespace

void NetworkPanelModel::follow(MacSession* session) {
    if (session) {
        connect(session, &MacSession::networkChanged, this, &PanelHost::changed);
        connect(session, &MacSession::networkExtrasChanged, this, &PanelHost::changed);
        connect(session, &MacSession::vitalsChanged, this, &PanelHost::changed);
    }
    // A panel shown before its session was found loads now.
    if (opened_) open();
}

void NetworkPanelModel::open() {
    opened_ = true;
    auto* s = session();
    if (!s || openedFor_ == s) return;
    openedFor_ = s;
    panels::openNetwork(s);
}

void NetworkPanelModel::refresh() {
    if (auto* s = session()) s->loadNetwork();
}

bool NetworkPanelModel::refreshing() const {
    const auto* s = session();
    return panelmaps::isRefreshing(s ? &s->network() : nullptr);
}

QString NetworkPanelModel::updated() const {
    const auto* s = session();
    return s ? panelmaps::qs(panels::updatedText(s->network().at(), now()).value_or("")) : QString();
}

QString NetworkPanelModel::loadLook() const {
    const auto* s = session();
    return panelmaps::statusLook(s ? &s->network() : nullptr);
}

QString NetworkPanelModel::loadError() const {
    const auto* s = session();
    return panelmaps::statusError(s ? &s->network() : nullptr);
}

bool NetworkPanelModel::hasSnapshot() const { return networkSnapshotOf(session()) != nullptr; }

QVariantMap NetworkPanelModel::headline() const {
    const auto* snapshot = networkSnapshotOf(session());
    if (!snapshot) return {};
    const auto verdict = panels::networkVerdict(*snapshot);
    return panelmaps::headlineMap(verdict.tone, verdict.text, verdict.details);
}

QVariantMap NetworkPanelModel::primary() const {
    const auto* snapshot = networkSnapshotOf(session());
    if (!snapshot || !snapshot->primary) return {};
    QVariantList lines;
    for (const auto& line : panels::primaryLines(*snapshot)) {
        auto map = panelmaps::infoLine(line.label, line.value, line.dot);
        // Addresses line up in a fixed-width face; the reachability wording does not.
        map["mono"] = line.label != "Reachability";
        lines.append(map);
    }
    const auto& interface = *snapshot->primary;
    return {{"title", panelmaps::qs(interface.displayName())},
            {"icon", panelmaps::qs(panels::interfaceIcon(interface))},
            {"note", panelmaps::qs(interface.name)},
            {"lines", lines}};
}

QVariantList NetworkPanelModel::others() const {
    const auto* snapshot = networkSnapshotOf(session());
    QVariantList list;
    if (!snapshot) return list;
    for (const auto& interface : snapshot->otherInterfaces)
        list.append(QVariantMap{{"title", panelmaps::qs(interface.displayName())},
                                {"name", panelmaps::qs(interface.name)},
                                {"address", panelmaps::qs(panels::firstIPv4(interface))}});
    return list;
}

QString NetworkPanelModel::extrasLook() const {
    const auto* s = session();
    return panelmaps::sideLook(s ? &s->networkExtras() : nullptr);
}

QString NetworkPanelModel::extrasError() const {
    const auto* s = session();
    return panelmaps::statusError(s ? &s->networkExtras() : nullptr);
}

QVariantList NetworkPanelModel::findings() const {
    const auto* s = session();
    if (!s || !s->networkExtras().value()) return {};
    return panelmaps::textList(s->networkExtras().value()->findings());
}

QVariantList NetworkPanelModel::extrasLines() const {
    const auto* s = session();
    QVariantList list;
    if (!s || !s->networkExtras().value()) return list;
    for (const auto& line : panels::extrasLines(*s->networkExtras().value()))
        list.append(panelmaps::infoLine(line.label, line.value, line.dot));
    return list;
}

bool NetworkPanelModel::hasTraffic() const {
    const auto* s = session();
    return s && s->vitals() && s->vitals()->network;
}

QVariantList NetworkPanelModel::traffic() const {
    QVariantList list;
    if (!hasTraffic()) return list;
    for (const auto& row : panels::trafficRows(*session()->vitals()->network))
        list.append(QVariantMap{{"name", panelmaps::qs(row.name)}, {"down", panelmaps::qs(row.down)}, {"up", panelmaps::qs(row.up)}});
    return list;
}

QString NetworkPanelModel::downRole() const { return panelmaps::qs(roleName(metricRole(HistoryMetric::networkIn))); }

QString NetworkPanelModel::upRole() const { return panelmaps::qs(roleName(metricRole(HistoryMetric::networkOut))); }

}  // namespace vintrel
