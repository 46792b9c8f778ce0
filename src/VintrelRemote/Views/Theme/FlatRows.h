#pragma once

#include <QAbstractListModel>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace vintrel {

// The rows of a page flattened into one list, so that only the rows on
// screen are made however long the page grows. A new list replaces the old
// by the smallest run of rows that differs: a change to one row touches one
// row. `Row` needs `==` and a `kind`; the subclass names the roles.
template <class Row>
class FlatRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    const std::vector<Row>& rows() const { return rows_; }

    void replace(std::vector<Row> rows) {
        // Keep the rows that stay the same at both ends. Between them, a row
        // that keeps its kind changes in place; from the first that does not,
        // the old rows go and the new ones come, so that no row is ever
        // drawn as one kind with another kind's fields.
        const std::size_t shorter = std::min(rows_.size(), rows.size());
        std::size_t head = 0;
        while (head < shorter && rows_[head] == rows[head]) ++head;
        std::size_t tail = 0;
        while (tail < shorter - head && rows_[rows_.size() - 1 - tail] == rows[rows.size() - 1 - tail]) ++tail;
        const std::size_t oldMiddle = rows_.size() - head - tail;
        const std::size_t newMiddle = rows.size() - head - tail;
        std::size_t common = 0;
        while (common < std::min(oldMiddle, newMiddle) && rows_[head + common].kind == rows[head + common].kind) ++common;
        for (std::size_t i = head; i < head + common; ++i) rows_[i] = std::move(rows[i]);
        if (common > 0) emit dataChanged(index(static_cast<int>(head)), index(static_cast<int>(head + common - 1)));
        const int at = static_cast<int>(head + common);
        if (oldMiddle > common) {
            beginRemoveRows({}, at, at + static_cast<int>(oldMiddle - common) - 1);
            rows_.erase(rows_.begin() + at, rows_.begin() + at + static_cast<std::ptrdiff_t>(oldMiddle - common));
            endRemoveRows();
        }
        if (newMiddle > common) {
            beginInsertRows({}, at, at + static_cast<int>(newMiddle - common) - 1);
            rows_.insert(rows_.begin() + at, std::make_move_iterator(rows.begin() + at),
                         std::make_move_iterator(rows.begin() + at + static_cast<std::ptrdiff_t>(newMiddle - common)));
            endInsertRows();
        }
    }

protected:
    const Row* rowAt(const QModelIndex& index) const {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return nullptr;
        return &rows_[static_cast<std::size_t>(index.row())];
    }

private:
    std::vector<Row> rows_;
};

}  // namespace vintrel
