/*
 * Feeds the sleep panel from the session's last sleep snapshot. Opening or reloading the panel
 * asks the session to load; when sleepChanged arrives, the panel's changed signal makes QML read
 * the getters again. Each getter looks the snapshot up afresh and falls back to an empty value
 * when there is none, so nothing is cached here. The wording and colour roles come from the rules
 * in panels, and this code packs them into maps and lists.
 */
#include "SleepPanelModel.h"

#include "NetworkPanelMaps.h"
#include "SleepPanelRules.h"
#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

namespace {
// Null both without a session and before a snapshot has been loaded, so one test covers the two.
// Callers use the pointer at once and do not keep it, since a later load may replace the snapshot.
const SleepSnapshot* sleepSnapshotOf(const MacSession* session) {
    if (!session || !session->sleep().value()) return nullptr;
    return &*session->sleep().value();
}

// Serves blockers and expected holds alike, so both lists have the same keys. Colours go out as
// role names and not as values, which leaves the actual colour to the theme.
QVariantList sleepBlockerRows(const std::vector<SleepBlocker>& blockers) {
    QVariantList list;
    for (const auto& blocker : blockers) {
        const auto& assertion = blocker.assertion;
        const auto pill = panels::blockerPill(assertion);
        // Started anew for each blocker, so its findings stay with its own row; a blocker without
        // findings gets an empty list.
        QVariantList findings;
        for (const auto& finding : blocker.findings) {
            const auto badge = panels::findingBadge(finding.basis);
            findings.append(QVariantMap{
                {"badge", panels::qtext(badge.text)}, {"role", panels::qtext(roleName(badge.role))}, {"text", panels::qtext(finding.text)}});
        }
        list.append(QVariantMap{{"process", panels::qtext(assertion.processName)},
                                {"pid", QStringLiteral("PID ") + QString::number(assertion.pid)},
                                {"pill", panels::qtext(pill.text)},
                                {"pillRole", panels::qtext(roleName(pill.role))},
                                // A real blocker on a faint wash of its warning colour;
                                // the display's hold in the accent's own tint.
                                {"pillFill", panels::qtext(roleName(pill.role == PaletteRole::warning ? PaletteRole::warning
                                                                                           : PaletteRole::accentSoft))},
                                {"pillFillOpacity", pill.role == PaletteRole::warning ? 0.14 : 1.0},
                                {"line", panels::qtext(panels::assertionLine(assertion))},
                                {"findings", findings}});
    }
    return list;
}
}  // namespace

void SleepPanelModel::followLoads(MacSession& session) {
    // One signal is wired straight to the other. Every property of this panel is notified by
    // changed, so a single connection refreshes the whole panel.
    connect(&session, &MacSession::sleepChanged, this, &PanelHost::changed);
}

OnDemandStatus SleepPanelModel::status() const {
    const auto* s = session();
    // Without a session the default status is reported.
    return s ? onDemandStatus(s->sleep()) : OnDemandStatus{};
}

void SleepPanelModel::opening(MacSession& session) { session.loadSleep(); }

void SleepPanelModel::reloading(MacSession& session) { session.loadSleep(); }

bool SleepPanelModel::hasSnapshot() const { return sleepSnapshotOf(session()) != nullptr; }

QVariantMap SleepPanelModel::headline() const {
    const auto* snapshot = sleepSnapshotOf(session());
    if (!snapshot) return {};
    const auto& diagnosis = snapshot->diagnosis;
    std::vector<std::string> detail;
    // The detail holds one line or none; sleepDetail gives nothing when macOS reported no
    // blockers.
    if (auto line = panels::sleepDetail(diagnosis)) detail.push_back(std::move(*line));
    return panelmaps::headlineMap(panels::sleepTone(diagnosis),
                                  panels::sleepHeadline(diagnosis, macName().toStdString()), detail);
}

QVariantList SleepPanelModel::blockers() const {
    const auto* snapshot = sleepSnapshotOf(session());
    // An empty list can mean that no snapshot has come or that nothing blocks sleep; hasSnapshot()
    // tells the two apart.
    return snapshot ? sleepBlockerRows(snapshot->diagnosis.blockers) : QVariantList();
}

QVariantList SleepPanelModel::expectedHolds() const {
    const auto* snapshot = sleepSnapshotOf(session());
    return snapshot ? sleepBlockerRows(snapshot->diagnosis.expectedHolds) : QVariantList();
}

bool SleepPanelModel::hasSettings() const {
    const auto* snapshot = sleepSnapshotOf(session());
    // A snapshot may come without settings, so this can be false while hasSnapshot() is true.
    return snapshot && snapshot->settings;
}

QString SleepPanelModel::sleepAfter() const {
    // hasSettings() has just checked both the snapshot and its settings, which is what allows the
    // two dereferences here. An empty string means no settings at all, whereas settings that lack
    // this timer read "Not reported".
    return hasSettings() ? panels::qtext(panels::minutesSetting(sleepSnapshotOf(session())->settings->sleepMinutes())) : QString();
}

QString SleepPanelModel::displaySleepsAfter() const {
    return hasSettings() ? panels::qtext(panels::minutesSetting(sleepSnapshotOf(session())->settings->displaySleepMinutes()))
                         : QString();
}

}  // namespace vintrel
