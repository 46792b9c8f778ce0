#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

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

// The rows, changed by the smallest run of rows that differs: a reading
// that changes one group's count touches one row.
class OverviewRows : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { KindRole = Qt::UserRole + 1, GapRole, TitleRole, DetailRole, GroupIDRole, HasActionRole, ItemsRole };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<OverviewRow>& rows() const { return rows_; }
    void replace(std::vector<OverviewRow> rows);

    static QString kindName(OverviewRow::Kind kind);

private:
    std::vector<OverviewRow> rows_;
};

}  // namespace vintrel
