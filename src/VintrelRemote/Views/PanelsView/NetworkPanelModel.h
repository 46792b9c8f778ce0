#pragma once

#include "OnDemandPanelModel.h"

namespace vintrel {

// The network panel and its extras card: the snapshot and the extras loaded
// one after the other when the panel opens, the snapshot alone on Refresh,
// and the live traffic from the vitals.
class NetworkPanelModel : public OnDemandPanelModel {
    Q_OBJECT
    QML_ELEMENT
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
    using OnDemandPanelModel::OnDemandPanelModel;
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

protected:
    void followLoads(MacSession& session) override;
    OnDemandStatus status() const override;
    void opening(MacSession& session) override;
    void reloading(MacSession& session) override;
};

}  // namespace vintrel
