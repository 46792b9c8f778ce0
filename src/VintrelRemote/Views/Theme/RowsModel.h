#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <vector>

namespace vintrel {

// A flat list model over a vector of rows: the part its two ways of being
// replaced (FlatRows by place, KeyedRows by key) share.
template <class Row>
class RowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    const std::vector<Row>& rows() const { return rows_; }

protected:
    const Row* rowAt(const QModelIndex& index) const {
        if (!this->checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return nullptr;
        return &rows_[static_cast<std::size_t>(index.row())];
    }

    std::vector<Row> rows_;
};

}  // namespace vintrel
