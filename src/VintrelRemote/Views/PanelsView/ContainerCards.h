#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

#include "ContainerVeskKit/Models/ContainerSnapshot.h"
#include "VintrelRemote/Views/Theme/KeyedRows.h"

namespace vintrel {

// One container's row, keyed by the container's id.
struct ContainerRow {
    QString key;
    QString name;
    QString subtitle;  // image, published ports, compose project
    QString stats;     // "2.4% · 50 MB", or empty
    QString state;
    QString dot;       // the palette role of the state's dot
    QVariantList actions;  // {key, title}, in menu order
    bool manageEnabled = false;
    friend bool operator==(const ContainerRow&, const ContainerRow&) = default;
};

// One engine's card, keyed by the engine's id.
struct EngineCard {
    QString key;
    QString title;
    QString note;        // "2 of 3 running"
    QString statusText;  // the engine's own words when it is not running
    bool empty = false;  // running with no containers
    friend bool operator==(const EngineCard&, const EngineCard&) = default;
};

// The engines' cards and rows as the snapshot has them, with the Manage
// menu's state: allowed, and not while an action on any container runs.
std::vector<std::pair<EngineCard, std::vector<ContainerRow>>> containerCards(const ContainerSnapshot& snapshot,
                                                                            bool actionsAllowed, bool busy);

class ContainerRows : public KeyedRows<ContainerRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { ContainerIDRole = Qt::UserRole + 1, NameRole, SubtitleRole, StatsRole, StateRole, DotRole, ActionsRole,
                 ManageEnabledRole };
    Q_ENUM(Roles)

    using KeyedRows::KeyedRows;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<int> changedRoles(const ContainerRow& before, const ContainerRow& after) const override;
};

// The cards, each with the rows of its containers as a list of its own, so
// that a new snapshot changes the cards and rows that changed and no other:
// a row keeps its Manage menu open through every reading.
class EngineCards : public KeyedRows<EngineCard> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { EngineIDRole = Qt::UserRole + 1, TitleRole, NoteRole, StatusTextRole, EmptyRole, ContainersRole };
    Q_ENUM(Roles)

    using KeyedRows::KeyedRows;

    void update(std::vector<std::pair<EngineCard, std::vector<ContainerRow>>> cards);
    // The rows of one engine's card; none for an engine not shown.
    ContainerRows* containers(const QString& engineID) const { return containers_.value(engineID); }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QHash<QString, ContainerRows*> containers_;
};

}  // namespace vintrel
