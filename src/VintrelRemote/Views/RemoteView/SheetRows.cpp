#include "SheetRows.h"

namespace vintrel {

SheetRows::SheetRows(std::vector<QByteArray> roles, QObject* parent) : QAbstractListModel(parent), roles_(std::move(roles)) {}

bool SheetRows::sameKeys(const std::vector<QVariantMap>& rows) const {
    if (rows.size() != rows_.size()) return false;
    const QString key = QString::fromLatin1(roles_.front());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (rows[index].value(key) != rows_[index].value(key)) return false;
    }
    return true;
}

void SheetRows::set(std::vector<QVariantMap> rows) {
    if (!sameKeys(rows)) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (rows[index] == rows_[index]) continue;
        rows_[index] = std::move(rows[index]);
        const QModelIndex changed = this->index(static_cast<int>(index));
        emit dataChanged(changed, changed);
    }
}

int SheetRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }

QVariant SheetRows::data(const QModelIndex& index, int role) const {
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= rowCount() || column < 0 || column >= static_cast<int>(roles_.size())) return {};
    return rows_[static_cast<std::size_t>(index.row())].value(QString::fromLatin1(roles_[static_cast<std::size_t>(column)]));
}

QHash<int, QByteArray> SheetRows::roleNames() const {
    QHash<int, QByteArray> names;
    for (std::size_t index = 0; index < roles_.size(); ++index) names.insert(Qt::UserRole + 1 + static_cast<int>(index), roles_[index]);
    return names;
}

}  // namespace vintrel
