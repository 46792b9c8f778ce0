#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "MenuEntry.h"

namespace vintrel {

// The entries of one menu for QML, which builds a menu item per row. New
// entries of the same shape (the same kinds in the same places) change the
// rows in place, so the items the menu holds stay and only their text,
// enablement and check follow; another shape rebuilds the rows. Each
// submenu row carries the model of its own entries, owned by this one, which
// decides the same for its own rows.
class MenuModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        KindRole = Qt::UserRole + 1,  // "item", "separator", "text" (inert) or "submenu"
        TitleRole,
        ShortcutRole,                 // shown only
        ActionRole,
        ArgumentRole,
        EnabledRole,
        CheckableRole,
        CheckedRole,
        DestructiveRole,
        SubmenuRole,                  // the submenu's MenuModel, or null
    };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;
    ~MenuModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(entries_.size()); }
    const std::vector<MenuEntry>& entries() const { return entries_; }
    void setEntries(std::vector<MenuEntry> entries);
    // One row as a map of role names, the submenu as its model (tests).
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    std::vector<MenuEntry> entries_;
    // One per row; null where the row is not a submenu.
    std::vector<std::unique_ptr<MenuModel>> submenus_;
};

// Whether two lists of entries have the same kinds in the same places: then
// one can be shown by updating the other's rows.
bool sameMenuShape(const std::vector<MenuEntry>& a, const std::vector<MenuEntry>& b);

}  // namespace vintrel
