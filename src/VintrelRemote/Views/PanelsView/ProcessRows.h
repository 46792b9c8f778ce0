#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string_view>
#include <vector>

#include "ProcessVeskKit/Models/ProcessEntry.h"
#include "VintrelRemote/Views/Theme/FlatRows.h"

namespace vintrel {

// One row of the processes table, its texts ready to draw.
struct ProcessRow {
    int kind = 0;  // every row is drawn alike
    QString name;
    QString executable;
    QString pid;
    QString user;
    QString cpu;
    QString memory;
    QString running;
    QString help;  // the "Quit…" button's tooltip
    friend bool operator==(const ProcessRow&, const ProcessRow&) = default;
};

ProcessRow processRow(const ProcessEntry& entry, bool actionsAllowed, std::string_view macName);

// The table's rows. A new list every 5 s changes the rows in place, each
// row taking the process now at its place, so that no row is made again
// while the table keeps its length.
class ProcessRows : public FlatRows<ProcessRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { NameRole = Qt::UserRole + 1, ExecutableRole, PidRole, UserRole, CpuRole, MemoryRole, RunningRole, HelpRole };
    Q_ENUM(Roles)

    using FlatRows::FlatRows;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

}  // namespace vintrel
