/*
 * Exposes a vector of menu entries to QML as a flat list model, with a child model for each
 * submenu row. setEntries is the way in: it compares the new entries with the held ones by kind,
 * then either updates rows in place or resets the model and builds new child models. The entries
 * and child models are parallel vectors, and both paths must keep them the same length.
 */
#include "MenuModel.h"

#include <QQmlEngine>

#include "ModelRow.h"

namespace vintrel {

namespace {

const char* menuKindName(const MenuEntry& entry) {
    // A submenu may lack a title and an untitled inert entry counts as a separator, so inert
    // matters just for titled entries without a submenu.
    if (entry.isSubmenu()) return "submenu";
    if (entry.isSeparator()) return "separator";
    return entry.inert ? "text" : "item";
}

QString menuText(const std::string& text) { return QString::fromStdString(text); }

// Leaves the submenu out on purpose, unlike the entry's own equality: a change inside a submenu
// must not mark its parent row as changed.
bool sameMenuRow(const MenuEntry& a, const MenuEntry& b) {
    return a.title == b.title && a.action == b.action && a.argument == b.argument && a.shortcut == b.shortcut &&
           a.enabled == b.enabled && a.checkable == b.checkable && a.checked == b.checked &&
           a.destructive == b.destructive && a.inert == b.inert;
}

}  // namespace

bool sameMenuShape(const std::vector<MenuEntry>& a, const std::vector<MenuEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t row = 0; row < a.size(); ++row) {
        // The view makes this compare the names' text; two plain char pointers would compare
        // addresses.
        if (std::string_view(menuKindName(a[row])) != menuKindName(b[row])) return false;
    }
    return true;
}

MenuModel::~MenuModel() = default;

int MenuModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant MenuModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const MenuEntry& entry = entries_[row];
    switch (role) {
        case KindRole: return QString::fromLatin1(menuKindName(entry));
        case Qt::DisplayRole:
        case TitleRole: return menuText(entry.title);
        case ShortcutRole: return menuText(entry.shortcut);
        case ActionRole: return menuText(entry.action);
        case ArgumentRole: return menuText(entry.argument);
        // Inert text reads as disabled even where its enabled flag was left true.
        case EnabledRole: return entry.enabled && !entry.inert;
        case CheckableRole: return entry.checkable;
        case CheckedRole: return entry.checked;
        case DestructiveRole: return entry.destructive;
        case SubmenuRole: return QVariant::fromValue(static_cast<QObject*>(submenus_[row].get()));
        default: return {};
    }
}

QHash<int, QByteArray> MenuModel::roleNames() const {
    return {{KindRole, "kind"},         {TitleRole, "title"},         {ShortcutRole, "shortcut"},
            {ActionRole, "action"},     {ArgumentRole, "argument"},   {EnabledRole, "enabled"},
            {CheckableRole, "checkable"}, {CheckedRole, "checked"},   {DestructiveRole, "destructive"},
            {SubmenuRole, "submenu"}};
}

QVariantMap MenuModel::get(int row) const { return modelRow(*this, row); }

void MenuModel::setEntries(std::vector<MenuEntry> entries) {
    if (sameMenuShape(entries_, entries)) {
        for (std::size_t row = 0; row < entries.size(); ++row) {
            // A submenu's own rows are its model's business; this row
            // changes only when its own fields do.
            if (submenus_[row]) submenus_[row]->setEntries(entries[row].submenu);
            // Compared before the move below overwrites the old row.
            const bool same = sameMenuRow(entries_[row], entries[row]);
            entries_[row] = std::move(entries[row]);
            if (!same) emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
        }
        return;
    }
    const int before = count();
    beginResetModel();
    entries_ = std::move(entries);
    // The old submenus' items go with the reset; their models may still be
    // read by QML until then, so they leave on the next turn.
    for (auto& submenu : submenus_) {
        // Ownership is released first, or the vector's clear would delete the model at once and
        // the deferred deletion would follow on a dead object.
        if (submenu) submenu.release()->deleteLater();
    }
    submenus_.clear();
    for (const MenuEntry& entry : entries_) {
        // The child has this model as parent and a unique_ptr as owner. The pointer goes first on
        // destruction and the child then leaves its parent, so it is deleted once.
        auto submenu = entry.isSubmenu() ? std::make_unique<MenuModel>(this) : nullptr;
        if (submenu) {
            // Handed to QML by role: the garbage collector must never take it.
            QQmlEngine::setObjectOwnership(submenu.get(), QQmlEngine::CppOwnership);
            submenu->setEntries(entry.submenu);
        }
        // Null is stored too, so that a row number fits both vectors.
        submenus_.push_back(std::move(submenu));
    }
    endResetModel();
    if (count() != before) emit countChanged();
}

}  // namespace vintrel
