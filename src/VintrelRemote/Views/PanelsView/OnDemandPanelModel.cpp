/*
 * Drives a panel that loads its own data: it decides when the opening load runs and turns the
 * subclass's status() into the texts QML reads. Either the panel opens first or the session is
 * found first; open() and follow() both lead to the same guarded call of opening().
 */
#include "OnDemandPanelModel.h"

#include "VintrelRemote/App/Sessions/MacSession.h"

namespace vintrel {

void OnDemandPanelModel::follow(MacSession* session) {
    // This connection is from the panel to itself, so it outlives a change of session;
    // UniqueConnection stops it doubling each time follow runs.
    connect(this, &PanelHost::changed, this, &PanelHost::updatedChanged, Qt::UniqueConnection);
    if (session) followLoads(*session);
    // A panel shown before its session was found asks now.
    if (opened_) open();
}

void OnDemandPanelModel::open() {
    opened_ = true;
    auto* s = session();
    // Without a session only opened_ is kept, and follow() calls again later.
    if (!s || openedFor_ == s) return;
    openedFor_ = s;
    opening(*s);
}

void OnDemandPanelModel::refresh() {
    if (auto* s = session()) reloading(*s);
}

bool OnDemandPanelModel::refreshing() const { return status().refreshing; }

QString OnDemandPanelModel::updated() const {
    const auto text = panels::updatedText(status().loadedAt, now());
    return text ? QString::fromStdString(*text) : QString();
}

QString OnDemandPanelModel::loadLook() const {
    switch (status().look) {
    case panels::LoadLook::asking: return QStringLiteral("asking");
    case panels::LoadLook::failed: return QStringLiteral("failed");
    case panels::LoadLook::nothing: break;
    }
    return QStringLiteral("nothing");
}

QString OnDemandPanelModel::loadError() const { return QString::fromStdString(status().error.value_or("")); }

}  // namespace vintrel
