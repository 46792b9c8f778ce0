#pragma once

#include "PanelModels.h"

namespace vintrel {

// Where a panel's own load stands, as its head row and load status show it.
struct OnDemandStatus {
    panels::LoadLook look = panels::LoadLook::asking;
    std::optional<std::string> error;
    bool refreshing = false;
    std::optional<Date> loadedAt;
};

template <class T>
OnDemandStatus onDemandStatus(const PanelLoad<T>& load) {
    return {panels::loadLook(load), load.error(), load.kind() == PanelLoad<T>::Kind::loading, load.at()};
}

// A panel that asks the Mac for its data when it comes on screen and again
// on Refresh or "Try again", keeping what it had while it asks.
class OnDemandPanelModel : public PanelHost {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString updated READ updated NOTIFY updatedChanged)
    Q_PROPERTY(QString loadLook READ loadLook NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
public:
    using PanelHost::PanelHost;
    bool refreshing() const;
    // "Updated …" while the value is fresh, else empty.
    QString updated() const;
    // "asking", "failed" or "nothing".
    QString loadLook() const;
    QString loadError() const;

    // On screen: the opening loads, once for each session the panel finds.
    Q_INVOKABLE void open();
    // Refresh and "Try again".
    Q_INVOKABLE void refresh();

protected:
    void follow(MacSession* session) final;
    // Connects the session's signals the panel redraws from.
    virtual void followLoads(MacSession& session) = 0;
    // The panel's own load; idle without a session.
    virtual OnDemandStatus status() const = 0;
    virtual void opening(MacSession& session) = 0;
    virtual void reloading(MacSession& session) = 0;

private:
    bool opened_ = false;
    QPointer<MacSession> openedFor_;
};

}  // namespace vintrel
