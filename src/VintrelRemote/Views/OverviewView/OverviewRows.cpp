#include "OverviewRows.h"

#include <algorithm>

namespace vintrel {

int OverviewRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QString OverviewRows::kindName(OverviewRow::Kind kind) {
    switch (kind) {
        case OverviewRow::Kind::header: return QStringLiteral("header");
        case OverviewRow::Kind::joins: return QStringLiteral("joins");
        case OverviewRow::Kind::gettingStarted: return QStringLiteral("gettingStarted");
        case OverviewRow::Kind::tiles: return QStringLiteral("tiles");
        case OverviewRow::Kind::macsHeader: return QStringLiteral("macsHeader");
        case OverviewRow::Kind::groupTitle: return QStringLiteral("groupTitle");
        case OverviewRow::Kind::cards: return QStringLiteral("cards");
        case OverviewRow::Kind::nearbyTitle: return QStringLiteral("nearbyTitle");
        case OverviewRow::Kind::nearby: return QStringLiteral("nearby");
    }
    return QStringLiteral("header");
}

QVariant OverviewRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const OverviewRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case KindRole: return kindName(row.kind);
        case GapRole: return row.gap;
        case TitleRole: return row.title;
        case DetailRole: return row.detail;
        case GroupIDRole: return row.groupID;
        case HasActionRole: return !row.groupID.isEmpty();
        case ItemsRole: return row.items;
        default: return {};
    }
}

QHash<int, QByteArray> OverviewRows::roleNames() const {
    return {{KindRole, "kind"},     {GapRole, "gap"},         {TitleRole, "title"}, {DetailRole, "detail"},
            {GroupIDRole, "groupID"}, {HasActionRole, "hasAction"}, {ItemsRole, "items"}};
}

void OverviewRows::replace(std::vector<OverviewRow> rows) {
    // Keep the rows that stay the same at both ends; what lies between is
    // changed in place where both lists have rows, then removed or added.
    const std::size_t shorter = std::min(rows_.size(), rows.size());
    std::size_t head = 0;
    while (head < shorter && rows_[head] == rows[head]) ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && rows_[rows_.size() - 1 - tail] == rows[rows.size() - 1 - tail]) ++tail;
    const std::size_t oldMiddle = rows_.size() - head - tail;
    const std::size_t newMiddle = rows.size() - head - tail;
    const std::size_t common = std::min(oldMiddle, newMiddle);
    for (std::size_t i = head; i < head + common; ++i) rows_[i] = rows[i];
    if (common > 0) {
        emit dataChanged(index(static_cast<int>(head)), index(static_cast<int>(head + common - 1)));
    }
    const int at = static_cast<int>(head + common);
    if (oldMiddle > common) {
        beginRemoveRows({}, at, at + static_cast<int>(oldMiddle - common) - 1);
        rows_.erase(rows_.begin() + at, rows_.begin() + at + static_cast<std::ptrdiff_t>(oldMiddle - common));
        endRemoveRows();
    } else if (newMiddle > common) {
        beginInsertRows({}, at, at + static_cast<int>(newMiddle - common) - 1);
        rows_.insert(rows_.begin() + at, rows.begin() + at, rows.begin() + at + static_cast<std::ptrdiff_t>(newMiddle - common));
        endInsertRows();
    }
}

}  // namespace vintrel
