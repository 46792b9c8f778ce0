#pragma once

#include "PanelModels.h"

namespace vintrel {

// The sleep panel: why the Mac stays awake, who holds it, and its timers.
class SleepPanelModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString updated READ updated NOTIFY changed)
    Q_PROPERTY(QString loadLook READ loadLook NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY changed)
    Q_PROPERTY(QVariantList blockers READ blockers NOTIFY changed)
    Q_PROPERTY(QVariantList expectedHolds READ expectedHolds NOTIFY changed)
    Q_PROPERTY(bool hasSettings READ hasSettings NOTIFY changed)
    Q_PROPERTY(QString sleepAfter READ sleepAfter NOTIFY changed)
    Q_PROPERTY(QString displaySleepsAfter READ displaySleepsAfter NOTIFY changed)
public:
    using PanelHost::PanelHost;
    bool refreshing() const;
    QString updated() const;
    QString loadLook() const;
    QString loadError() const;
    bool hasSnapshot() const;
    QVariantMap headline() const;
    QVariantList blockers() const;
    QVariantList expectedHolds() const;
    bool hasSettings() const;
    QString sleepAfter() const;
    QString displaySleepsAfter() const;

    // On screen, Refresh and "Try again" alike: one load of the snapshot.
    Q_INVOKABLE void open();
    Q_INVOKABLE void refresh();

protected:
    void follow(MacSession* session) override;

private:
    bool opened_ = false;
    QPointer<MacSession> openedFor_;
};

}  // namespace vintrel
