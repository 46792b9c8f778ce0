#pragma once

#include "PanelModels.h"

namespace vintrel {

// The network panel and its extras card: the snapshot and the extras loaded
// one after the other when the panel opens, the snapshot alone on Refresh,
// and the live traffic from the vitals.
class NetworkPanelModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString updated READ updated NOTIFY changed)
    Q_PROPERTY(QString loadLook READ loadLook NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY changed)
    Q_PROPERTY(QVariantMap primary READ primary NOTIFY changed)
    Q_PROPERTY(QVariantList others READ others NOTIFY changed)
    Q_PROPERTY(QString extrasLook READ extrasLook NOTIFY changed)
    Q_PROPERTY(QString extrasError READ extrasError NOTIFY changed)
    Q_PROPERTY(QVariantList findings READ findings NOTIFY changed)
    Q_PROPERTY(QVariantList extrasLines READ extrasLines NOTIFY changed)
    Q_PROPERTY(bool hasTraffic READ hasTraffic NOTIFY changed)
    Q_PROPERTY(QVariantList traffic READ traffic NOTIFY changed)
    Q_PROPERTY(QString downRole READ downRole CONSTANT)
    Q_PROPERTY(QString upRole READ upRole CONSTANT)
public:
    using PanelHost::PanelHost;
    bool refreshing() const;
    QString updated() const;
    QString loadLook() const;
    QString loadError() const;
    bool hasSnapshot() const;
    QVariantMap headline() const;
    // Empty without a primary interface.
    QVariantMap primary() const;
    QVariantList others() const;
    QString extrasLook() const;
    QString extrasError() const;
    QVariantList findings() const;
    QVariantList extrasLines() const;
    bool hasTraffic() const;
    QVariantList traffic() const;
    QString downRole() const;
    QString upRole() const;

    // On screen: the snapshot, then the extras (once per session found).
    Q_INVOKABLE void open();
    // Refresh and "Try again": the snapshot only.
    Q_INVOKABLE void refresh();

protected:
    void follow(MacSession* session) override;

private:
    bool opened_ = false;
    QPointer<MacSession> openedFor_;
};

}  // namespace vintrel
