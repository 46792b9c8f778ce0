#pragma once

#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "VintrelRemote/Views/Theme/FlatRows.h"

namespace vintrel {

// One row of the overview's single list: the page is flattened so that only
// the rows on screen are made, however many Macs there are.
struct OverviewRow {
    enum class Kind { header, joins, gettingStarted, tiles, macsHeader, groupTitle, cards, nearbyTitle, nearby };
    Kind kind = Kind::header;
    double gap = 0;       // points above the row
    QString title;        // a group's title
    QString detail;       // "%lld of %lld online"
    QString groupID;      // the group a titled section shows; empty for "Ungrouped"
    QStringList items;    // a row of cards: the Macs' ids; of nearby cells: service names
    friend bool operator==(const OverviewRow&, const OverviewRow&) = default;
};

// The rows: a reading that changes one group's count touches one row.
class OverviewRows : public FlatRows<OverviewRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { KindRole = Qt::UserRole + 1, GapRole, TitleRole, DetailRole, GroupIDRole, HasActionRole, ItemsRole };
    Q_ENUM(Roles)

    using FlatRows::FlatRows;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString kindName(OverviewRow::Kind kind);
};

}  // namespace vintrel
