#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "VintrelRemote/Views/Theme/CardRows.h"
#include "VintrelRemote/Views/Theme/FleetRows.h"
#include "VintrelRemote/Views/Theme/OncePerTurn.h"
#include "VintrelRemote/Views/Theme/PageClock.h"

namespace vintrel {

class ConsoleModel;

// The alerts page as one list of card rows: "All clear" or the early issues
// and the active alerts, the cleared alerts of the last 30 days and the rules
// summary. Rebuilt once per turn after the alerts, the history, the rules,
// the pairings or a Mac's vitals change, and each minute for the day names.
class AlertsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    Q_PROPERTY(bool showingAll READ showingAll WRITE setShowingAll NOTIFY showingAllChanged)
    Q_PROPERTY(vintrel::CardRows* rows READ rows CONSTANT)

public:
    static constexpr double clockSeconds = 60;

    explicit AlertsModel(QObject* parent = nullptr);

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    bool showingAll() const { return showingAll_; }
    void setShowingAll(bool showingAll);
    CardRows* rows() { return &rows_; }

    // Opens a paired Mac's page on the named tab; a Mac no longer paired
    // opens nothing.
    Q_INVOKABLE void openMac(const QString& macID, const QString& tab);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void clearHistory();

signals:
    void consoleChanged();
    void showingAllChanged();

private:
    void watch();
    void watchSessions();
    void sessionChanged();
    void rebuild();
    std::vector<CardRow> buildRows();
    std::vector<CardRow> historyCard(Date now) const;
    void historyChanged();

    QPointer<ConsoleModel> console_;
    bool showingAll_ = false;
    // The history card as last built: readings arrive by the thousand and
    // change nothing in it, so only its own inputs build it again.
    std::vector<CardRow> historyCard_;
    bool historyStale_ = true;
    CardRows rows_;
    LocalDates dates_;
    OncePerTurn rebuildSoon_;
    PageClock clock_;
};

}  // namespace vintrel
