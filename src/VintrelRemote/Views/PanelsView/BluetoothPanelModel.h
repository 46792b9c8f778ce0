#pragma once

#include <QVariantList>
#include <QVariantMap>

#include "VintrelRemote/Views/PanelsView/PanelModels.h"

namespace vintrel {

// The Bluetooth panel: the connected devices with their batteries, a warning
// for the low ones, and the paired devices that are away. Loaded when shown
// and on Refresh or "Try again".
class BluetoothPanelModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString loadLook READ loadLook NOTIFY contentChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY contentChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    // "Updated …" while freshly loaded, else empty; worked out when read.
    Q_PROPERTY(QString updated READ updated NOTIFY updatedChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY contentChanged)
    // Empty unless a connected device is low.
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY contentChanged)
    Q_PROPERTY(QString connectedNote READ connectedNote NOTIFY contentChanged)
    // {id, label, battery, low}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY contentChanged)
    Q_PROPERTY(QString pairedLine READ pairedLine NOTIFY contentChanged)
public:
    using PanelHost::PanelHost;
    QString loadLook() const;
    QString loadError() const;
    bool loading() const;
    QString updated() const;
    bool hasReport() const;
    QVariantMap headline() const;
    QString connectedNote() const;
    QVariantList rows() const;
    QString pairedLine() const;
    Q_INVOKABLE void reload();
signals:
    void contentChanged();

protected:
    void follow(MacSession* session) override;
};

}  // namespace vintrel
