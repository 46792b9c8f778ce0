#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "RowsModel.h"

namespace vintrel {

// A list whose rows keep their identity, by `key`, while the list is
// replaced: a row that stays keeps its delegate, and what it holds open
// (a menu, the highlight) with it. A new list removes the rows whose key is
// gone, moves the others into the new order, inserts the new ones, and
// changes in place only the rows whose fields changed. `Row` needs `==` and
// a QString `key`; the subclass names the roles.
template <class Row>
class KeyedRows : public RowsModel<Row> {
    using RowsModel<Row>::rows_;

public:
    using RowsModel<Row>::RowsModel;

    // A key given twice keeps its first row.
    void replace(std::vector<Row> rows) {
        const QSet<QString> wanted = dropRepeatedKeys(rows);
        removeAllBut(wanted);
        QSet<QString> present;
        for (const Row& row : rows_) present.insert(row.key);

        // The roles each changed row touches, by its place; none for a row that stays the same.
        std::vector<std::optional<QList<int>>> changed(rows.size());
        std::size_t at = 0;
        while (at < rows.size()) {
            if (!present.contains(rows[at].key)) {
                // A run of new rows goes in at once.
                std::size_t end = at;
                while (end < rows.size() && !present.contains(rows[end].key)) present.insert(rows[end++].key);
                this->beginInsertRows({}, static_cast<int>(at), static_cast<int>(end - 1));
                rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(at)),
                             std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(end)));
                this->endInsertRows();
                at = end;
                continue;
            }
            if (rows_[at].key != rows[at].key) moveHere(at, rows[at].key);
            if (!(rows_[at] == rows[at])) {
                changed[at] = changedRoles(rows_[at], rows[at]);
                rows_[at] = std::move(rows[at]);
            }
            ++at;
        }
        for (std::size_t first = 0; first < changed.size();) {
            if (!changed[first]) {
                ++first;
                continue;
            }
            std::size_t last = first;
            while (last + 1 < changed.size() && changed[last + 1] == changed[first]) ++last;
            emit this->dataChanged(this->index(static_cast<int>(first)), this->index(static_cast<int>(last)), *changed[first]);
            first = last + 1;
        }
    }

    // Another list altogether (a new search): no row is kept.
    void reset(std::vector<Row> rows) {
        dropRepeatedKeys(rows);
        this->beginResetModel();
        rows_ = std::move(rows);
        this->endResetModel();
    }

protected:
    // The roles whose values differ between two forms of a row; empty for
    // all of them. A delegate told of a role that did not change may redo
    // work for nothing, as a menu made from a list does.
    virtual QList<int> changedRoles(const Row& before, const Row& after) const {
        Q_UNUSED(before);
        Q_UNUSED(after);
        return {};
    }

private:
    static QSet<QString> dropRepeatedKeys(std::vector<Row>& rows) {
        QSet<QString> keys;
        std::erase_if(rows, [&keys](const Row& row) {
            if (keys.contains(row.key)) return true;
            keys.insert(row.key);
            return false;
        });
        return keys;
    }

    void removeAllBut(const QSet<QString>& wanted) {
        for (std::size_t end = rows_.size(); end > 0;) {
            if (wanted.contains(rows_[end - 1].key)) {
                --end;
                continue;
            }
            std::size_t first = end - 1;
            while (first > 0 && !wanted.contains(rows_[first - 1].key)) --first;
            this->beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first), rows_.begin() + static_cast<std::ptrdiff_t>(end));
            this->endRemoveRows();
            end = first;
        }
    }

    // The row with `key`, found after `at`, moves up to `at`.
    void moveHere(std::size_t at, const QString& key) {
        std::size_t from = at + 1;
        while (from < rows_.size() && rows_[from].key != key) ++from;
        if (from == rows_.size()) return;
        this->beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(at));
        std::rotate(rows_.begin() + static_cast<std::ptrdiff_t>(at), rows_.begin() + static_cast<std::ptrdiff_t>(from),
                    rows_.begin() + static_cast<std::ptrdiff_t>(from + 1));
        this->endMoveRows();
    }
};

}  // namespace vintrel
