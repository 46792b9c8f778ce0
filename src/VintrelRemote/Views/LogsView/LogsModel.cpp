/*
 * Lists a console's connection log as rows for a QML page, filtered by text and by level. Setting
 * another console, filter or level switch, and each change the log reports, lead to the same
 * rebuild, which reads the whole log again, keeps what passes and hands the rows to the keyed
 * base. Log changes go in row by row, while the other causes reset the list. Copying and clearing
 * bypass the rows and act on the log itself.
 */
#include "VintrelRemote/Views/LogsView/LogsModel.h"

#include <QClipboard>
#include <QGuiApplication>

#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/SearchText.h"

namespace vintrel {

// Walks the log from its end, which puts the latest entry first. The pointers refer into
// `entries`, so use them before that vector changes.
std::vector<const ConsoleLog::Entry*> shownLogEntries(const std::vector<ConsoleLog::Entry>& entries,
                                                      const QString& filter, bool problemsOnly) {
    // An empty needle switches the text test off, so a blank filter hides nothing. Otherwise one
    // match, in the message or in the source, is enough to keep the entry.
    const QString needle = searchNeedle(filter);
    std::vector<const ConsoleLog::Entry*> shown;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (problemsOnly && entry->level == LogLevel::info) continue;
        if (!needle.isEmpty() && !containsNeedle(QString::fromStdString(entry->message), needle) &&
            !containsNeedle(QString::fromStdString(entry->source), needle)) {
            continue;
        }
        shown.push_back(&*entry);
    }
    return shown;
}

LogLevelLook logLevelLook(LogLevel level) {
    switch (level) {
        case LogLevel::warning: return {"exclamationmark.triangle.fill", "warning", true};
        case LogLevel::error: return {"xmark.octagon.fill", "critical", true};
        // Info leaves the switch for the plain look below, which also serves a value outside the
        // three cases.
        case LogLevel::info: break;
    }
    return {"circle.fill", "textTertiary", false};
}

LogsModel::LogsModel(QObject* parent) : KeyedRows(parent) {}

ConsoleLog* LogsModel::log() const { return console_ ? console_->connectionLog() : nullptr; }

void LogsModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    // Without this the previous console's log would go on triggering rebuilds here after the
    // switch. On the first call there is no connection yet and disconnecting does nothing.
    disconnect(logConnection_);
    console_ = console;
    if (ConsoleLog* log = this->log()) logConnection_ = connect(log, &ConsoleLog::entriesChanged, this, [this] { rebuild(true); });
    emit consoleChanged();
    // Runs for a null console too, which empties the rows left from the previous one.
    rebuild();
}

void LogsModel::setFilter(const QString& filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    emit filterChanged();
    rebuild();
}

void LogsModel::setProblemsOnly(bool problemsOnly) {
    if (problemsOnly_ == problemsOnly) return;
    problemsOnly_ = problemsOnly;
    // Shares its signal with the text filter, as both properties name filterChanged as their
    // notifier.
    emit filterChanged();
    rebuild();
}

bool LogsModel::hasEntries() const {
    const ConsoleLog* log = this->log();
    return log && !log->entries().empty();
}

QString LogsModel::emptyTitle() const { return hasEntries() ? tr("No entries match") : tr("Nothing yet"); }

QString LogsModel::emptyMessage() const {
    // Looks at the whole log, not the shown rows: entries that exist while the list is empty must
    // have been filtered out.
    return hasEntries() ? tr("Try another filter, or turn off Problems only.")
                        : tr("Connections to your Macs and the account are listed here as they happen.");
}

void LogsModel::copy() const {
    const ConsoleLog* log = this->log();
    if (!log) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(log->text()));
}

void LogsModel::clear() {
    if (ConsoleLog* log = this->log()) log->clear();
}

void LogsModel::rebuild(bool inPlace) {
    // Copies, not pointers: the log drops its oldest entries as new ones come.
    std::vector<LogRowEntry> shown;
    if (const ConsoleLog* log = this->log()) {
        for (const ConsoleLog::Entry* entry : shownLogEntries(log->entries(), filter_, problemsOnly_))
            shown.push_back({QString::fromStdString(entry->id.text()), *entry});
    }
    if (inPlace) replace(std::move(shown));
    else reset(std::move(shown));
    // Comes after the rows are in place, because count, hasEntries and the empty texts are read
    // again on this signal.
    emit rowsChanged();
}

QVariant LogsModel::data(const QModelIndex& index, int role) const {
    const LogRowEntry* row = rowAt(index);
    // An index without a row gives an invalid QVariant.
    if (!row) return {};
    const ConsoleLog::Entry& entry = row->entry;
    const LogLevelLook look = logLevelLook(entry.level);
    switch (role) {
        case entryIDRole: return QString::fromStdString(entry.id.text());
        case iconRole: return QString::fromLatin1(look.icon);
        case iconColorRole: return QString::fromLatin1(look.iconRole);
        case dateRole: return QString::fromStdString(ConsoleLog::timestamp(entry.date));
        case sourceRole: return QString::fromStdString(entry.source);
        case messageRole: return QString::fromStdString(entry.message);
        case prominentRole: return look.prominent;
        default: return {};
    }
}

QHash<int, QByteArray> LogsModel::roleNames() const {
    return {{entryIDRole, "entryID"}, {iconRole, "icon"},     {iconColorRole, "iconColor"},      {dateRole, "date"},
            {sourceRole, "source"},   {messageRole, "message"}, {prominentRole, "prominent"}};
}

ConsoleModel* LogsModel::console() const { return console_; }

}  // namespace vintrel
