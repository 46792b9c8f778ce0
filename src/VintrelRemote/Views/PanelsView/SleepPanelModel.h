/*
 * Declares the sleep panel's model, whose read-only properties share the one signal changed and
 * are derived from the session's snapshot when read. The protected overrides are the hooks that
 * tie it to the on-demand panel base: what to load, which signal to follow and what status to
 * show.
 */
#pragma once

#include "OnDemandPanelModel.h"

namespace vintrel {

// The sleep panel: why the Mac stays awake, who holds it, and its timers.
class SleepPanelModel : public OnDemandPanelModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY changed)
    Q_PROPERTY(QVariantList blockers READ blockers NOTIFY changed)
    Q_PROPERTY(QVariantList expectedHolds READ expectedHolds NOTIFY changed)
    Q_PROPERTY(bool hasSettings READ hasSettings NOTIFY changed)
    Q_PROPERTY(QString sleepAfter READ sleepAfter NOTIFY changed)
    Q_PROPERTY(QString displaySleepsAfter READ displaySleepsAfter NOTIFY changed)
public:
    using OnDemandPanelModel::OnDemandPanelModel;
    bool hasSnapshot() const;
    QVariantMap headline() const;
    QVariantList blockers() const;
    QVariantList expectedHolds() const;
    bool hasSettings() const;
    // Both timers are texts ready to show, such as "10 min" or "Never", and are empty while
    // hasSettings() is false.
    QString sleepAfter() const;
    QString displaySleepsAfter() const;

protected:
    void followLoads(MacSession& session) override;
    OnDemandStatus status() const override;
    void opening(MacSession& session) override;
    void reloading(MacSession& session) override;
};

}  // namespace vintrel
