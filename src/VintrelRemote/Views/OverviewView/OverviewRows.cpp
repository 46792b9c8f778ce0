/*
 * Serves the flattened overview to QML, where data picks a row through rowAt and answers one role
 * of it under the name that roleNames gives.
 */
#include "OverviewRows.h"

namespace vintrel {

// Kinds go out as words, so delegates do not depend on the enum's numbers and its order may
// change.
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
    const OverviewRow* found = rowAt(index);
    // An index without a row gives an invalid variant, as does an unknown role.
    if (!found) return {};
    const OverviewRow& row = *found;
    switch (role) {
        case KindRole: return kindName(row.kind);
        case GapRole: return row.gap;
        case TitleRole: return row.title;
        case DetailRole: return row.detail;
        case GroupIDRole: return row.groupID;
        // Derived from the id, so the ungrouped title, whose id is empty, has no action, and
        // neither have rows without a group.
        case HasActionRole: return !row.groupID.isEmpty();
        case ItemsRole: return row.items;
        default: return {};
    }
}

QHash<int, QByteArray> OverviewRows::roleNames() const {
    // A new role needs an entry here as well as a case in data, or QML cannot reach it.
    return {{KindRole, "kind"},     {GapRole, "gap"},         {TitleRole, "title"}, {DetailRole, "detail"},
            {GroupIDRole, "groupID"}, {HasActionRole, "hasAction"}, {ItemsRole, "items"}};
}

}  // namespace vintrel
