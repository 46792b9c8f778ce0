#pragma once

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "VintrelRemote/App/Console/ConsoleLog.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/KeyedRows.h"

namespace vintrel {

// The entries the page lists: newest first, warnings and errors only when
// `problemsOnly`, and those whose message or source holds the filter.
std::vector<const ConsoleLog::Entry*> shownLogEntries(const std::vector<ConsoleLog::Entry>& entries,
                                                      const QString& filter, bool problemsOnly);

// How an entry's level reads: its symbol, the theme role of the symbol's
// colour, and whether the message stands out in the primary text colour.
struct LogLevelLook {
    const char* icon;
    const char* iconRole;
    bool prominent;
};
LogLevelLook logLevelLook(LogLevel level);

// One shown entry, keyed by its id.
struct LogRowEntry {
    QString key;
    ConsoleLog::Entry entry;
    friend bool operator==(const LogRowEntry&, const LogRowEntry&) = default;
};

// The connection log page: the shown entries as rows, the empty state's
// texts, and copying or clearing the whole log. Follows the log as entries
// arrive: a new entry is a row put on top and the oldest one dropped, so
// the rows on screen stay where they are.
class LogsModel : public KeyedRows<LogRowEntry> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool problemsOnly READ problemsOnly WRITE setProblemsOnly NOTIFY filterChanged)
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY rowsChanged)

public:
    enum Role { entryIDRole = Qt::UserRole + 1, iconRole, iconColorRole, dateRole, sourceRole, messageRole, prominentRole };

    explicit LogsModel(QObject* parent = nullptr);

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    QString filter() const { return filter_; }
    void setFilter(const QString& filter);
    bool problemsOnly() const { return problemsOnly_; }
    void setProblemsOnly(bool problemsOnly);
    bool hasEntries() const;
    int count() const { return static_cast<int>(rows().size()); }
    QString emptyTitle() const;
    QString emptyMessage() const;

    // The whole log as text, oldest first, whatever the filter shows.
    Q_INVOKABLE void copy() const;
    Q_INVOKABLE void clear();

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void consoleChanged();
    void filterChanged();
    void rowsChanged();

private:
    ConsoleLog* log() const;
    // `inPlace`: new entries in the log, row by row; else a new list (another filter).
    void rebuild(bool inPlace = false);

    QPointer<ConsoleModel> console_;
    QMetaObject::Connection logConnection_;
    QString filter_;
    bool problemsOnly_ = false;
};

}  // namespace vintrel
