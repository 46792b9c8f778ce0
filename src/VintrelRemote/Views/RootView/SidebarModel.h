#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "SidebarRows.h"

namespace vintrel {

// The rows of one part of the sidebar for QML. New rows are applied as
// changes: rows whose key stays get dataChanged, only the rows that came or
// went are inserted or removed, so a tick never resets the list.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root model makes the sidebar's lists.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        KindRole = Qt::UserRole + 1,  // "screen", "mac", "group", "section", "nearby", "command"
        KeyRole,                      // the row's identity
        TitleRole,
        IconRole,                     // symbol name
        RouteRole,                    // route or command key
        BadgeRole,                    // 0: no badge
        BadgeIsAlertRole,
        SelectedRole,
        DotRole,                      // palette role of the rail's dot, or ""
        IndentRole,
        TitleSizeRole,
        TrailingRole,                 // a shortcut label
        FoldedRole,
        StatusRole,                   // a Mac's status kind
        CpuRole,                      // a Mac's CPU fraction, or undefined
        MacIDRole,                    // Base64 of a Mac's id
        GroupIDRole,
        TipRole,
        ViaRole,                      // "localNetwork" or "relay" for an online Mac
    };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    const std::vector<SidebarRow>& rows() const { return rows_; }
    void setRows(std::vector<SidebarRow> rows);
    // A Mac's new reading touches its row's CPU alone, so a tick costs one
    // row per Mac instead of the whole list.
    void setMacCpu(const std::string& macID, std::optional<double> cpu);
    // A session's change shown on its Mac's row alone (none while its group
    // is folded); the rest of the list stays as it is.
    void setMac(const std::string& macID, const SidebarMac& mac, bool collapsed);
    // The row of a Mac (Base64 of its id), or -1 when it has none.
    int macRow(const std::string& macID) const;
    // One row as a map of role names (tests and menus).
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    void indexMacs();

    std::vector<SidebarRow> rows_;
    // Readings arrive from every Mac every few seconds: each finds its row
    // here instead of walking a list that holds the whole fleet.
    std::unordered_map<std::string, std::size_t> macRows_;
};

}  // namespace vintrel
