#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

#include "PanelRules.h"
#include "ProcessRows.h"

#include "VintrelLive/CancelToken.h"

Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")

namespace vintrel {

class ConsoleModel;
class MacSession;

// One Mac's session as a panel sees it: found from the console and the Mac's
// id (Base64), followed while it lives, with the quit confirmation that the
// CPU, memory and processes panels share. Every panel model derives from it.
class PanelHost : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY sourceChanged)
    Q_PROPERTY(QString macID READ macID WRITE setMacID NOTIFY sourceChanged)
    Q_PROPERTY(QString macName READ macName NOTIFY changed)
    Q_PROPERTY(bool actionsAllowed READ actionsAllowed NOTIFY changed)
    Q_PROPERTY(QString quitHelp READ quitHelp NOTIFY changed)
    Q_PROPERTY(bool quitting READ quitting NOTIFY quitChanged)
    Q_PROPERTY(QVariantMap quitDialog READ quitDialog NOTIFY quitChanged)
public:
    using QObject::QObject;
    ~PanelHost() override;

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    QString macID() const { return macID_; }
    void setMacID(const QString& macID);
    QString macName() const;
    bool actionsAllowed() const;

    // The process a quit confirmation is open for; `force` is set first.
    bool quitting() const { return target_.has_value(); }
    QVariantMap quitDialog() const;
    void askToQuit(ProcessEntry entry, bool force);
    Q_INVOKABLE void confirmQuit();
    Q_INVOKABLE void cancelQuit();
    // A table row knows only its pid: a fresh list finds the process, or
    // the banner says it has quit.
    Q_INVOKABLE void quitByPID(qint64 pid);
    QString quitHelp() const;
    // The banner of a quit asked for a process that is no longer there.
    void sayAlreadyQuit();

    MacSession* session() const;

signals:
    void sourceChanged();
    void changed();
    void quitChanged();
    // "Updated …" reads the time: it is worked out again as the Mac's live
    // readings come in, and when a panel's own load changes.
    void updatedChanged();

protected:
    // Called whenever the session (or its absence) changes; panels connect
    // the session signals they redraw from.
    virtual void follow(MacSession* session) = 0;
    Date now() const;

private:
    void attach();
    static QCoro::Task<> findAndAsk(QPointer<PanelHost> self, QPointer<MacSession> session, qint64 pid);

    QPointer<ConsoleModel> console_;
    QString macID_;
    QPointer<MacSession> session_;
    std::optional<ProcessEntry> target_;
    bool force_ = false;
};

// The tab: the chip row, the intro line and whether the panel or the offline
// notice shows. The chosen kind is the console's, shared by every Mac.
class PanelsTabModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString vesk READ vesk WRITE setVesk NOTIFY veskChanged)
    Q_PROPERTY(QVariantList chips READ chips CONSTANT)
    Q_PROPERTY(QString introName READ introName NOTIFY veskChanged)
    Q_PROPERTY(QString introQuestion READ introQuestion NOTIFY veskChanged)
    Q_PROPERTY(bool showsPanel READ showsPanel NOTIFY changed)
    // {icon, title, message, action} of the offline notice.
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY changed)
public:
    using PanelHost::PanelHost;
    QString vesk() const;
    void setVesk(const QString& key);
    QVariantList chips() const;
    QString introName() const;
    QString introQuestion() const;
    bool showsPanel() const;
    QVariantMap notice() const;
    // "Connect" after the user disconnected; else a fresh attempt at once.
    Q_INVOKABLE void tryNow();
signals:
    void veskChanged();

protected:
    void follow(MacSession* session) override;
};

// The CPU, memory and disk panels: drawn from the live vitals only.
class VitalsPanelModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap cpu READ cpu NOTIFY changed)
    Q_PROPERTY(QVariantMap memory READ memory NOTIFY changed)
    Q_PROPERTY(QVariantMap disk READ disk NOTIFY changed)
public:
    using PanelHost::PanelHost;
    QVariantMap cpu() const;
    QVariantMap memory() const;
    QVariantMap disk() const;

protected:
    void follow(MacSession* session) override;
};

// The ports panel: the session's polled list, filtered, and freeing a port.
class PortsPanelModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
    Q_PROPERTY(QString freeHelp READ freeHelp NOTIFY changed)
    Q_PROPERTY(QString forceOffer READ forceOffer NOTIFY offerChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY offerChanged)
    Q_PROPERTY(QVariantMap dialog READ dialog NOTIFY offerChanged)
public:
    using PanelHost::PanelHost;
    QString filter() const { return filter_; }
    void setFilter(const QString& filter);
    QVariantList rows() const;
    QString countText() const;
    QString emptyText() const;
    QString freeHelp() const;
    QString forceOffer() const;
    bool confirming() const { return confirming_.has_value(); }
    QVariantMap dialog() const;
    Q_INVOKABLE void askToFree(int row);
    Q_INVOKABLE void askToForce();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    const std::vector<PortInfo>& shown() const { return shown_; }
signals:
    void rowsChanged();
    void offerChanged();

protected:
    void follow(MacSession* session) override;

private:
    void recompute();
    QString filter_;
    std::vector<PortInfo> shown_;
    std::optional<PortInfo> confirming_;
    std::optional<PortInfo> lastPort_;
    bool force_ = false;
};

// The processes panel: the list asked for every 5 s while shown, filtered,
// sorted and cut to 200 rows, with quitting and the process inspector.
class ProcessesPanelModel : public PanelHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY rowsChanged)
    Q_PROPERTY(QString sort READ sort WRITE setSort NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList sorts READ sorts CONSTANT)
    Q_PROPERTY(vintrel::ProcessRows* rows READ rows CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY rowsChanged)
    Q_PROPERTY(bool hasList READ hasList NOTIFY rowsChanged)
    Q_PROPERTY(QString loadLook READ loadLook NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(bool canInspect READ canInspect NOTIFY changed)
    Q_PROPERTY(bool inspecting READ inspecting NOTIFY inspectorChanged)
    Q_PROPERTY(QVariantMap inspector READ inspector NOTIFY inspectorChanged)
public:
    using PanelHost::PanelHost;
    ~ProcessesPanelModel() override;
    bool active() const { return loop_.has_value(); }
    void setActive(bool active);
    QString filter() const { return filter_; }
    void setFilter(const QString& filter);
    QString sort() const;
    void setSort(const QString& sort);
    QVariantList sorts() const;
    ProcessRows* rows() { return &rows_; }
    QString countText() const;
    bool hasList() const;
    QString loadLook() const;
    QString loadError() const;
    bool canInspect() const;
    bool inspecting() const { return inspecting_.has_value(); }
    QVariantMap inspector() const;
    Q_INVOKABLE void retry();
    Q_INVOKABLE void quitRow(int row, bool force);
    Q_INVOKABLE void inspectRow(int row);
    // The context menu's process: the row's when the menu opens. Its items
    // act on that process, found again by its pid and start time in the
    // list as it stands then, whatever row it has moved to; a process no
    // longer listed has quit.
    Q_INVOKABLE void chooseRow(int row);
    Q_INVOKABLE void quitChosen(bool force);
    Q_INVOKABLE void inspectChosen();
    Q_INVOKABLE void closeInspector();
    Q_INVOKABLE void retryOrigin();
    Q_INVOKABLE void showOpenFiles();
    const std::vector<ProcessEntry>& shown() const { return shown_; }
signals:
    void activeChanged();
    void rowsChanged();
    void inspectorChanged();

protected:
    void follow(MacSession* session) override;

private:
    void recompute();
    void inspect(ProcessEntry entry);
    std::optional<ProcessEntry> stillListed(const ProcessEntry& entry) const;
    static QCoro::Task<> refreshLoop(QPointer<ProcessesPanelModel> self, CancelToken token);

    QString filter_;
    panels::ProcessSort sort_ = panels::ProcessSort::cpu;
    std::vector<ProcessEntry> shown_;
    ProcessRows rows_;
    std::optional<ProcessEntry> chosen_;
    std::optional<ProcessEntry> inspecting_;
    std::optional<CancelToken> loop_;
};

}  // namespace vintrel
