#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>

#include "OverviewRows.h"
#include "VintrelRemote/Views/Theme/OncePerTurn.h"
#include "VintrelRemote/Views/Theme/PageClock.h"

namespace vintrel {

class ConsoleModel;
class MacSession;

// What the overview page shows, read from the console model: `page` (the
// greeting, the fleet health and its pill, the tiles with the fleet trails,
// the grids' columns) and `rows`, the flattened list of the page. Rebuilt at
// most once per turn of the event loop after anything it reads changes, and
// every 300 seconds of the console's clock, so the greeting and the sky
// follow the time of day.
class OverviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    // The signed-in user's first name; empty without one.
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY firstNameChanged)
    // How many Macs wait to join the account.
    Q_PROPERTY(int pendingJoins READ pendingJoins WRITE setPendingJoins NOTIFY pendingJoinsChanged)
    // The width the page's content has, between its margins.
    Q_PROPERTY(double contentWidth READ contentWidth WRITE setContentWidth NOTIFY contentWidthChanged)
    Q_PROPERTY(QVariantMap page READ page NOTIFY pageChanged)
    Q_PROPERTY(vintrel::OverviewRows* rows READ rows CONSTANT)
    // True from a console's start until the page has drawn its fleet (see
    // `drawn`): the console's start-up work waits for that frame meanwhile.
    Q_PROPERTY(bool holdingWork READ holdingWork NOTIFY holdingWorkChanged)

public:
    static constexpr double refreshSeconds = 300;

    explicit OverviewModel(QObject* parent = nullptr);
    ~OverviewModel() override;

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    QString firstName() const { return firstName_; }
    void setFirstName(const QString& name);
    int pendingJoins() const { return pendingJoins_; }
    void setPendingJoins(int count);
    double contentWidth() const { return contentWidth_; }
    void setContentWidth(double width);
    QVariantMap page() const { return page_; }
    OverviewRows* rows() { return &rows_; }
    bool holdingWork() const { return holding_; }
    // The window drew a frame: once that frame showed the fleet's rows, the
    // console goes on with its start-up work.
    Q_INVOKABLE void drawn();

    // The greeting of the page now; tests read it after moving the clock.
    QString greeting() const { return page_.value(QStringLiteral("greeting")).toString(); }

signals:
    void consoleChanged();
    void firstNameChanged();
    void pendingJoinsChanged();
    void contentWidthChanged();
    void pageChanged();
    void holdingWorkChanged();

private:
    void watch();
    void watchSessions();
    void sessionChanged();
    void historyChanged();
    void rowsChanged();
    // A Mac came online or went offline: the rows stay, only the sections'
    // counts of Macs online can change.
    void countsChanged();
    void recount();
    void rebuild();
    void releaseWork();
    QVariantMap buildPage();
    std::vector<OverviewRow> buildRows();

    QPointer<ConsoleModel> console_;
    QString firstName_;
    int pendingJoins_ = 0;
    double contentWidth_ = 0;
    QVariantMap page_;
    // Each session's live samples as last seen: the stamp of the list the
    // fleet trails were read from.
    QHash<const MacSession*, std::uint64_t> liveSeen_;
    OverviewRows rows_;
    bool rowsStale_ = true;
    bool countsStale_ = false;
    bool holding_ = false;
    bool fleetRowsBuilt_ = false;
    OncePerTurn rebuildSoon_;
    PageClock pageClock_;
};

}  // namespace vintrel
