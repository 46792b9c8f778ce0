/*
 * Serves rows held as maps to QML, numbering the roles by their place in roles_ so that data and
 * roleNames agree.
 */
#include "SheetRows.h"

#include <utility>

namespace vintrel {

SheetRows::SheetRows(std::vector<QByteArray> roles, QObject* parent) : FlatRows(parent), roles_(std::move(roles)) {}

void SheetRows::set(std::vector<QVariantMap> rows) {
    // Needs at least one role, since front() on an empty vector is undefined.
    const QString key = QString::fromLatin1(roles_.front());
    std::vector<SheetRow> keyed;
    keyed.reserve(rows.size());
    for (QVariantMap& row : rows) {
        // Read before the map is moved away below.
        QVariant identity = row.value(key);
        keyed.push_back({std::move(identity), std::move(row)});
    }
    replace(std::move(keyed));
}

QVariant SheetRows::data(const QModelIndex& index, int role) const {
    // Qt::UserRole + 1 is column 0; built-in roles such as Qt::DisplayRole come out negative and
    // yield an empty value.
    const int column = role - Qt::UserRole - 1;
    const SheetRow* row = rowAt(index);
    if (!row || column < 0 || column >= static_cast<int>(roles_.size())) return {};
    return row->fields.value(QString::fromLatin1(roles_[static_cast<std::size_t>(column)]));
}

QHash<int, QByteArray> SheetRows::roleNames() const {
    QHash<int, QByteArray> names;
    for (std::size_t index = 0; index < roles_.size(); ++index) names.insert(Qt::UserRole + 1 + static_cast<int>(index), roles_[index]);
    return names;
}

}  // namespace vintrel
