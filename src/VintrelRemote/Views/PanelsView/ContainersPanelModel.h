#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "ContainerCards.h"
#include "ContainerVeskKit/Models/ContainerAction.h"
#include "ContainerVeskKit/Models/ContainerModels.h"
#include "PanelModels.h"

namespace vintrel {

// The containers panel: one card per engine, the virtual machines, the
// Manage menu with its confirmation, and the switch to the images pane. The
// list is asked for every 5 s while the panel is shown and its containers
// pane is in effect.
class ContainersPanelModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString pane READ pane WRITE setPane NOTIFY paneChanged)
    Q_PROPERTY(QVariantList panes READ panes NOTIFY changed)
    Q_PROPERTY(bool showsImages READ showsImages NOTIFY paneChanged)
    // look, error, loading
    Q_PROPERTY(QVariantMap load READ load NOTIFY listChanged)
    Q_PROPERTY(QString updated READ updated NOTIFY updatedChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY listChanged)
    Q_PROPERTY(QVariantMap headline READ headline NOTIFY listChanged)
    Q_PROPERTY(vintrel::EngineCards* engines READ engines CONSTANT)
    Q_PROPERTY(bool showsMachines READ showsMachines NOTIFY listChanged)
    Q_PROPERTY(QString machinesNote READ machinesNote NOTIFY listChanged)
    Q_PROPERTY(QVariantList machines READ machines NOTIFY listChanged)
    Q_PROPERTY(QString manageHelp READ manageHelp NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(QVariantMap dialog READ dialog NOTIFY confirmingChanged)
public:
    using PanelHost::PanelHost;
    ~ContainersPanelModel() override;

    bool active() const { return loop_.has_value(); }
    void setActive(bool active);
    QString pane() const { return images_ ? QStringLiteral("Images") : QStringLiteral("Containers"); }
    void setPane(const QString& pane);
    QVariantList panes() const;
    // The images pane is in effect only while the Mac lists the image operation.
    bool showsImages() const;
    QVariantMap load() const;
    QString updated() const;
    bool hasSnapshot() const;
    QVariantMap headline() const;
    EngineCards* engines() { return &engines_; }
    bool showsMachines() const;
    QString machinesNote() const;
    QVariantList machines() const;
    QString manageHelp() const;
    bool confirming() const { return confirming_.has_value(); }
    QVariantMap dialog() const;

    // A Manage menu choice: the confirmation for Stop, Restart and Remove,
    // the action itself for the others. The container is found by its id in
    // the list as shown; a choice the row does not offer does nothing.
    Q_INVOKABLE void choose(const QString& engine, const QString& container, const QString& action);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void refresh();

signals:
    void activeChanged();
    void paneChanged();
    void listChanged();
    void confirmingChanged();

protected:
    void follow(MacSession* session) override;

private:
    struct Pending {
        ContainerAction action;
        ContainerInfo container;
        ContainerEngineKind engine;
    };
    bool manageOpen() const;
    void startPolling();
    void updateCards();

    bool images_ = false;
    std::optional<Pending> confirming_;
    std::optional<CancelToken> loop_;
    EngineCards engines_;
};

}  // namespace vintrel
