#pragma once

#include <QVariantList>

#include "SessionView.h"

namespace vintrel {

// The device tab: four cards of facts the session holds, redrawn on every
// change the session publishes. Coming on screen, it asks once for a GPU
// snapshot when none is held.
class DeviceModel : public SessionView {
    Q_OBJECT
    QML_ELEMENT
    // [{title, icon, rows: [{label, value, mono, dot}]}]; dot is a palette
    // role name, or empty for none.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)

public:
    using SessionView::SessionView;

    QVariantList cards() const;

protected:
    void watch(MacSession& session) override;
    void attached() override;
};

}  // namespace vintrel
