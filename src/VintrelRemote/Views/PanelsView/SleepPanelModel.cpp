#include "SleepPanelModel.h"

#include "NetworkPanelMaps.h"
#include "SleepPanelRules.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

namespace {
const SleepSnapshot* sleepSnapshotOf(const MacSession* session) {
    if (!session || !session->sleep().value()) return nullptr;
    return &*session->sleep().value();
}

QVariantList sleepBlockerRows(const std::vector<SleepBlocker>& blockers) {
    QVariantList list;
    for (const auto& blocker : blockers) {
        const auto& assertion = blocker.assertion;
        const auto pill = panels::blockerPill(assertion);
        QVariantList findings;
        for (const auto& finding : blocker.findings) {
            const auto badge = panels::findingBadge(finding.basis);
            findings.append(QVariantMap{
                {"badge", panelmaps::qs(badge.text)}, {"role", panelmaps::qs(roleName(badge.role))}, {"text", panelmaps::qs(finding.text)}});
        }
        list.append(QVariantMap{{"process", panelmaps::qs(assertion.processName)},
                                {"pid", QStringLiteral("PID ") + QString::number(assertion.pid)},
                                {"pill", panelmaps::qs(pill.text)},
                                {"pillRole", panelmaps::qs(roleName(pill.role))},
                                // A real blocker on a faint wash of its warning colour;
                                // the display's hold in the accent's own tint.
                                {"pillFill", panelmaps::qs(roleName(pill.role == PaletteRole::warning ? PaletteRole::warning
                                                                                           : PaletteRole::accentSoft))},
                                {"pillFillOpacity", pill.role == PaletteRole::warning ? 0.14 : 1.0},
                                {"line", panelmaps::qs(panels::assertionLine(assertion))},
                                {"findings", findings}});
    }
    return list;
}
}  // namespace

void SleepPanelModel::follow(MacSession* session) {
    if (session) connect(session, &MacSession::sleepChanged, this, &PanelHost::changed);
    // A panel shown before its session was found loads now.
    if (opened_) open();
}

void SleepPanelModel::open() {
    opened_ = true;
    auto* s = session();
    if (!s || openedFor_ == s) return;
    openedFor_ = s;
    s->loadSleep();
}

void SleepPanelModel::refresh() {
    if (auto* s = session()) s->loadSleep();
}

bool SleepPanelModel::refreshing() const {
    const auto* s = session();
    return panelmaps::isRefreshing(s ? &s->sleep() : nullptr);
}

QString SleepPanelModel::updated() const {
    const auto* s = session();
    return s ? panelmaps::qs(panels::updatedText(s->sleep().at(), now()).value_or("")) : QString();
}

QString SleepPanelModel::loadLook() const {
    const auto* s = session();
    return panelmaps::statusLook(s ? &s->sleep() : nullptr);
}

QString SleepPanelModel::loadError() const {
    const auto* s = session();
    return panelmaps::statusError(s ? &s->sleep() : nullptr);
}

bool SleepPanelModel::hasSnapshot() const { return sleepSnapshotOf(session()) != nullptr; }

QVariantMap SleepPanelModel::headline() const {
    const auto* snapshot = sleepSnapshotOf(session());
    if (!snapshot) return {};
    const auto& diagnosis = snapshot->diagnosis;
    std::vector<std::string> detail;
    if (auto line = panels::sleepDetail(diagnosis)) detail.push_back(std::move(*line));
    return panelmaps::headlineMap(panels::sleepTone(diagnosis),
                                  panels::sleepHeadline(diagnosis, macName().toStdString()), detail);
}

QVariantList SleepPanelModel::blockers() const {
    const auto* snapshot = sleepSnapshotOf(session());
    return snapshot ? sleepBlockerRows(snapshot->diagnosis.blockers) : QVariantList();
}

QVariantList SleepPanelModel::expectedHolds() const {
    const auto* snapshot = sleepSnapshotOf(session());
    return snapshot ? sleepBlockerRows(snapshot->diagnosis.expectedHolds) : QVariantList();
}

bool SleepPanelModel::hasSettings() const {
    const auto* snapshot = sleepSnapshotOf(session());
    return snapshot && snapshot->settings;
}

QString SleepPanelModel::sleepAfter() const {
    return hasSettings() ? panelmaps::qs(panels::minutesSetting(sleepSnapshotOf(session())->settings->sleepMinutes())) : QString();
}

QString SleepPanelModel::displaySleepsAfter() const {
    return hasSettings() ? panelmaps::qs(panels::minutesSetting(sleepSnapshotOf(session())->settings->displaySleepMinutes()))
                         : QString();
}

}  // namespace vintrel
