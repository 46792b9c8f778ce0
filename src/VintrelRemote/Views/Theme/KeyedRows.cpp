/*
 * Holds rows as maps and turns each replacement list into the smallest model signals it can:
 * removals first, then a walk from the front that inserts, moves or updates one row at a time.
 * After each step of the walk the rows up to that place match the new list. With a, b, c replaced
 * by c, a, d, b is removed, c moves to the front, a stays and d is inserted.
 */
#include "KeyedRows.h"

#include <QSet>

#include <utility>

namespace vintrel {

KeyedRows::KeyedRows(QString key, QObject* parent) : QAbstractListModel(parent), key_(std::move(key)) {}

QVariantMap KeyedRows::get(int index) const {
    return index >= 0 && index < rows_.size() ? rows_[index] : QVariantMap();
}

qsizetype KeyedRows::find(const QVariant& key, qsizetype from) const {
    for (qsizetype at = from; at < rows_.size(); ++at) {
        if (rows_[at].value(key_) == key) return at;
    }
    return -1;
}

void KeyedRows::replace(const QVariantList& list) {
    const qsizetype before = rows_.size();
    QSet<QString> kept;
    for (const QVariant& row : list) kept.insert(row.toMap().value(key_).toString());
    // Goes backwards so that a removal does not shift the rows still to be checked.
    for (qsizetype at = rows_.size() - 1; at >= 0; --at) {
        if (kept.contains(rows_[at].value(key_).toString())) continue;
        beginRemoveRows({}, static_cast<int>(at), static_cast<int>(at));
        rows_.removeAt(at);
        endRemoveRows();
    }
    for (qsizetype at = 0; at < list.size(); ++at) {
        const QVariantMap row = list[at].toMap();
        // Searching from `at` leaves the settled rows alone, so a key repeated in the new list
        // gets a row of its own instead of pulling an earlier one away.
        const qsizetype found = find(row.value(key_), at);
        const int place = static_cast<int>(at);
        if (found < 0) {
            beginInsertRows({}, place, place);
            rows_.insert(at, row);
            endInsertRows();
            continue;
        }
        if (found != at) {
            // The row always comes from further down, so the destination is simply its new place.
            beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, place);
            rows_.move(found, at);
            endMoveRows();
        }
        if (rows_[at] != row) {
            rows_[at] = row;
            emit dataChanged(index(place), index(place));
        }
    }
    // A key the old list held twice and the new one once leaves a row behind.
    if (rows_.size() > list.size()) {
        beginRemoveRows({}, static_cast<int>(list.size()), static_cast<int>(rows_.size()) - 1);
        rows_.resize(list.size());
        endRemoveRows();
    }
    // Compares only the sizes before and after: one removal balanced by one insertion changes rows
    // but not the count.
    if (rows_.size() != before) emit countChanged();
}

int KeyedRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant KeyedRows::data(const QModelIndex& index, int role) const {
    if (role != RowRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    return rows_[index.row()];
}

QHash<int, QByteArray> KeyedRows::roleNames() const { return {{RowRole, "row"}}; }

}  // namespace vintrel
