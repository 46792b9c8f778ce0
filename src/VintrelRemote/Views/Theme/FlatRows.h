#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "RowsModel.h"

namespace vintrel {

// The rows of a page flattened into one list, so that only the rows on
// screen are made however long the page grows. A new list replaces the old
// by the smallest run of rows that differs: a change to one row touches one
// row. `Row` needs `==` and a `kind`; the subclass names the roles.
template <class Row>
class FlatRows : public RowsModel<Row> {
    using RowsModel<Row>::rows_;

public:
    using RowsModel<Row>::RowsModel;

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
        if (common > 0) emit this->dataChanged(this->index(static_cast<int>(head)), this->index(static_cast<int>(head + common - 1)));
        const int at = static_cast<int>(head + common);
        if (oldMiddle > common) {
            this->beginRemoveRows({}, at, at + static_cast<int>(oldMiddle - common) - 1);
            rows_.erase(rows_.begin() + at, rows_.begin() + at + static_cast<std::ptrdiff_t>(oldMiddle - common));
            this->endRemoveRows();
        }
        if (newMiddle > common) {
            this->beginInsertRows({}, at, at + static_cast<int>(newMiddle - common) - 1);
            rows_.insert(rows_.begin() + at, std::make_move_iterator(rows.begin() + at),
                         std::make_move_iterator(rows.begin() + at + static_cast<std::ptrdiff_t>(newMiddle - common)));
            this->endInsertRows();
        }
    }
};

}  // namespace vintrel
