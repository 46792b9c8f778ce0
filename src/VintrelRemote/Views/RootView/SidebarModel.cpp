/*
 * Holds the sidebar's rows as a Qt list model and turns updates into small change signals. setRows
 * takes a whole new list, compares it with the current one by key and then by content, and
 * rebuilds the index from Mac id to row when rows came or went. setMac and setMacCpu use that
 * index to change a single row, and stay silent when nothing visible differs. data and roleNames
 * expose the fields to QML, so a new role needs an entry in both.
 */
#include "SidebarModel.h"

#include <algorithm>

#include "ModelRow.h"

namespace vintrel {

namespace {

const char* sidebarKindName(SidebarRow::Kind kind) {
    switch (kind) {
        case SidebarRow::Kind::screen: return "screen";
        case SidebarRow::Kind::mac: return "mac";
        case SidebarRow::Kind::group: return "group";
        case SidebarRow::Kind::section: return "section";
        case SidebarRow::Kind::nearby: return "nearby";
        case SidebarRow::Kind::command: return "command";
    }
    return "screen";
}

QString sidebarText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The list is flat: a valid parent is one of its rows, and rows have no children.
int SidebarModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const SidebarRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case KindRole: return QString::fromLatin1(sidebarKindName(row.kind));
        case KeyRole: return sidebarText(row.key);
        case Qt::DisplayRole:
        case TitleRole: return sidebarText(row.title);
        case IconRole: return sidebarText(row.icon);
        case RouteRole: return sidebarText(row.route);
        // std::int64_t can be a different built-in type from qint64 on some platforms; the cast
        // gives the variant one fixed type.
        case BadgeRole: return QVariant::fromValue(static_cast<qint64>(row.badge));
        case BadgeIsAlertRole: return row.badgeIsAlert;
        case SelectedRole: return row.selected;
        case DotRole: return sidebarText(row.dot);
        case IndentRole: return row.indent;
        case TitleSizeRole: return row.titleSize;
        case TrailingRole: return sidebarText(row.trailing);
        case FoldedRole: return row.folded;
        case StatusRole: return sidebarText(row.status);
        // An invalid QVariant reaches QML as undefined, which keeps "no reading" apart from a
        // reading of 0.
        case CpuRole: return row.cpu ? QVariant(*row.cpu) : QVariant();
        case MacIDRole: return sidebarText(row.macID);
        case GroupIDRole: return sidebarText(row.groupID);
        case TipRole: return sidebarText(row.tip);
        case ViaRole: return sidebarText(row.via);
        default: return {};
    }
}

QHash<int, QByteArray> SidebarModel::roleNames() const {
    return {{KindRole, "kind"},       {KeyRole, "key"},         {TitleRole, "title"},         {IconRole, "icon"},
            {RouteRole, "route"},     {BadgeRole, "badge"},     {BadgeIsAlertRole, "badgeIsAlert"},
            {SelectedRole, "selected"}, {DotRole, "dot"},       {IndentRole, "indent"},       {TitleSizeRole, "titleSize"},
            {TrailingRole, "trailing"}, {FoldedRole, "folded"}, {StatusRole, "status"},       {CpuRole, "cpu"},
            {MacIDRole, "macID"},     {GroupIDRole, "groupID"}, {TipRole, "tip"},           {ViaRole, "via"}};
}

QVariantMap SidebarModel::get(int row) const { return modelRow(*this, row); }

int SidebarModel::macRow(const std::string& macID) const {
    const auto found = macRows_.find(macID);
    return found == macRows_.end() ? -1 : static_cast<int>(found->second);
}

void SidebarModel::setMacCpu(const std::string& macID, std::optional<double> cpu) {
    const int row = macRow(macID);
    // A Mac inside a folded group has no row, so its reading is dropped here; the next full list
    // brings the current one.
    if (row < 0) return;
    SidebarRow& mac = rows_[static_cast<std::size_t>(row)];
    // The row's own status decides. A reading of 0.4 for a row that is "offline" becomes no
    // reading, as it would in a full rebuild.
    const std::optional<double> shown = shownCpu(mac.status, cpu);
    if (mac.cpu == shown) return;
    mac.cpu = shown;
    emit dataChanged(index(row), index(row), {CpuRole});
}

void SidebarModel::setMac(const std::string& macID, const SidebarMac& mac, bool collapsed) {
    const int row = macRow(macID);
    if (row < 0) return;
    // Works on a copy so that the old and new rows can be compared before anyone is told. showMac
    // leaves the key and macID alone, so the index stays right.
    SidebarRow shown = rows_[static_cast<std::size_t>(row)];
    showMac(shown, mac, collapsed);
    if (shown == rows_[static_cast<std::size_t>(row)]) return;
    rows_[static_cast<std::size_t>(row)] = std::move(shown);
    // No role list is given, which tells views that any role of the row may have changed.
    emit dataChanged(index(row), index(row));
}

void SidebarModel::indexMacs() {
    macRows_.clear();
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        // emplace keeps the first entry, so if an id came twice its first row would be the one
        // found.
        if (rows_[row].kind == SidebarRow::Kind::mac) macRows_.emplace(rows_[row].macID, row);
    }
}

void SidebarModel::setRows(std::vector<SidebarRow> rows) {
    // Keep the rows whose keys match at both ends; replace only the middle.
    std::size_t prefix = 0;
    while (prefix < rows_.size() && prefix < rows.size() && rows_[prefix].key == rows[prefix].key) ++prefix;
    // The suffix may use only what the prefix left over. For old keys A and new keys A, A the
    // prefix is 1 and the suffix must stay 0; counting the same A twice would make the middle
    // sizes wrong.
    std::size_t suffix = 0;
    while (suffix < rows_.size() - prefix && suffix < rows.size() - prefix &&
           rows_[rows_.size() - 1 - suffix].key == rows[rows.size() - 1 - suffix].key) {
        ++suffix;
    }
    // Old keys A, B, C, D and new keys A, C, D give prefix 1 and suffix 2, so one row is removed
    // at 1 and none inserted. Changes far apart cost more: A, B, C, D, E to A, X, C, Y, E replaces
    // the three rows between the ends.
    const int oldMiddle = static_cast<int>(rows_.size() - prefix - suffix);
    const int newMiddle = static_cast<int>(rows.size() - prefix - suffix);
    const int first = static_cast<int>(prefix);
    if (oldMiddle > 0) {
        // The last row is inclusive, hence the minus 1. The vector may change only between the
        // begin and end calls, or attached views lose track of their rows.
        beginRemoveRows({}, first, first + oldMiddle - 1);
        rows_.erase(rows_.begin() + first, rows_.begin() + first + oldMiddle);
        endRemoveRows();
    }
    if (newMiddle > 0) {
        beginInsertRows({}, first, first + newMiddle - 1);
        rows_.insert(rows_.begin() + first, rows.begin() + first, rows.begin() + first + newMiddle);
        endInsertRows();
    }
    // Both lists now have the same length and the same key at each position, so they can be
    // compared by index. Freshly inserted rows are already equal and send nothing.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows_[row] == rows[row]) continue;
        rows_[row] = rows[row];
        emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
    }
    // With no middle on either side each key kept its position, so the index still holds.
    if (oldMiddle > 0 || newMiddle > 0) indexMacs();
    if (oldMiddle != newMiddle) emit countChanged();
}

}  // namespace vintrel
