#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vintrel {

// The rows of a sheet's list, each a map from role names to values, told to
// QML row by row: while the rows keep their keys in order only the changed
// rows are announced, so counters that tick never rebuild the delegates.
class SheetRows final : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    // `roles` names every key a row holds; the first is the row's identity.
    SheetRows(std::vector<QByteArray> roles, QObject* parent = nullptr);

    void set(std::vector<QVariantMap> rows);
    const std::vector<QVariantMap>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool sameKeys(const std::vector<QVariantMap>& rows) const;

    std::vector<QByteArray> roles_;
    std::vector<QVariantMap> rows_;
};

}  // namespace vintrel
