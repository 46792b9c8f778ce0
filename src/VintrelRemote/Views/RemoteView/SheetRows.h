#pragma once

#include <QByteArray>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "VintrelRemote/Views/Theme/FlatRows.h"

namespace vintrel {

// A row of a sheet's list: its identity, and every value by role name.
struct SheetRow {
    QVariant kind;
    QVariantMap fields;
    friend bool operator==(const SheetRow&, const SheetRow&) = default;
};

// The rows of a sheet's list, each a map from role names to values, told to
// QML row by row: a row that keeps its identity changes in place, so
// counters that tick never rebuild the delegates.
class SheetRows final : public FlatRows<SheetRow> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    // `roles` names every key a row holds; the first is the row's identity.
    SheetRows(std::vector<QByteArray> roles, QObject* parent = nullptr);

    void set(std::vector<QVariantMap> rows);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<QByteArray> roles_;
};

}  // namespace vintrel
