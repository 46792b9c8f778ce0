/*
 * Turns process entries into table rows of ready text and serves them to QML by role. processRow
 * does the formatting once, when a row is made, so data() only picks a stored string however often
 * the view asks.
 */
#include "ProcessRows.h"

#include "PanelLooks.h"
#include "PanelRules.h"

namespace vintrel {

ProcessRow processRow(const ProcessEntry& entry, bool actionsAllowed, std::string_view macName) {
    const std::string name = entry.name();
    // kind is left out and keeps its default of 0. The name is read once, as both its column and
    // the help text need it.
    return {.name = panels::qtext(name),
            .executable = panels::qtext(entry.executable),
            .pid = QString::number(entry.pid),
            .user = panels::qtext(entry.user),
            .cpu = panels::qtext(panels::cpuText(entry.cpuPercent)),
            .memory = panels::qtext(entry.memoryLabel()),
            .running = panels::qtext(entry.elapsedLabel()),
            .help = panels::qtext(panels::processQuitHelp(actionsAllowed, name, macName))};
}

QVariant ProcessRows::data(const QModelIndex& index, int role) const {
    const ProcessRow* row = rowAt(index);
    // An index without a row answers with an invalid QVariant, as an unknown role does below.
    if (!row) return {};
    switch (role) {
        case NameRole: return row->name;
        case ExecutableRole: return row->executable;
        case PidRole: return row->pid;
        case UserRole: return row->user;
        case CpuRole: return row->cpu;
        case MemoryRole: return row->memory;
        case RunningRole: return row->running;
        case HelpRole: return row->help;
        default: return {};
    }
}

// QML delegates find the texts by these names, so a role added to the enum needs an entry here and
// a case in data().
QHash<int, QByteArray> ProcessRows::roleNames() const {
    return {{NameRole, "name"}, {ExecutableRole, "executable"}, {PidRole, "pid"}, {UserRole, "user"},
            {CpuRole, "cpu"},   {MemoryRole, "memory"},         {RunningRole, "running"}, {HelpRole, "help"}};
}

}  // namespace vintrel
