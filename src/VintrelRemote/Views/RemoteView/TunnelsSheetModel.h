#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

#include "SheetRows.h"
#include "TunnelsSheetRules.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")

namespace vintrel {

// The port tunnels sheet of the Mac the console's tunnels request names:
// what its policy allows, its listening ports, opening a tunnel to one of
// them or to a typed port, and its open tunnels with their traffic. The
// tunnels belong to the console's tunnel manager; the sheet only asks it.
class TunnelsSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY requestChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The sentence that stands in for the form; "" when the form shows.
    Q_PROPERTY(QString contentText READ contentText NOTIFY changed)
    Q_PROPERTY(bool showsForm READ showsForm NOTIFY changed)
    // The tunnel list and the footnote show with the form and when tunnels are turned off.
    Q_PROPERTY(bool showsTunnels READ showsTunnels NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote CONSTANT)
    Q_PROPERTY(QString sshOnlyNote READ sshOnlyNote NOTIFY changed)
    Q_PROPERTY(QString portText READ portText WRITE setPortText NOTIFY formChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY formChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY formChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY formChanged)
    Q_PROPERTY(QString openTitle READ openTitle NOTIFY formChanged)
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY formChanged)
    Q_PROPERTY(QString listeningText READ listeningText NOTIFY changed)
    // The table's text when it shows no rows, else "".
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // Rows: port, portText, address, processName, buttonTitle, tooltip, canTunnel.
    Q_PROPERTY(QAbstractListModel* ports READ ports CONSTANT)
    // Rows: tunnelID, title, detail, hasProblem, canBrowse.
    Q_PROPERTY(QAbstractListModel* tunnels READ tunnels CONSTANT)

public:
    explicit TunnelsSheetModel(QObject* parent = nullptr);

    ConsoleModel* console() const { return console_; }
    void setConsole(ConsoleModel* console);
    bool shown() const { return session() != nullptr; }
    QString title() const;
    QString contentText() const;
    bool showsForm() const { return content() == TunnelsContent::form; }
    bool showsTunnels() const;
    QString footnote() const;
    QString sshOnlyNote() const;
    QString portText() const { return portText_; }
    void setPortText(const QString& text);
    QString filter() const { return filter_; }
    void setFilter(const QString& filter);
    bool opening() const { return opening_; }
    QString problem() const { return problem_; }
    QString openTitle() const;
    bool canOpen() const { return !opening_ && isWholePortText(portText_); }
    QString listeningText() const;
    QString emptyText() const;
    QAbstractListModel* ports() const { return ports_; }
    QAbstractListModel* tunnels() const { return tunnels_; }

    Q_INVOKABLE void openTypedPort();
    Q_INVOKABLE void open(int port);
    Q_INVOKABLE void copy(const QString& tunnelID) const;
    Q_INVOKABLE void openInBrowser(const QString& tunnelID);
    Q_INVOKABLE void close(const QString& tunnelID);
    // Clears the request.
    Q_INVOKABLE void dismiss();

signals:
    void consoleChanged();
    void requestChanged();
    void changed();
    void formChanged();

private:
    MacSession* session() const;
    TunnelsContent content() const;
    std::vector<PortInfo> listening() const;
    const Tunnel* tunnel(const QString& id) const;
    void followRequest();
    void watch(MacSession* session);
    void setProblem(const QString& problem);
    void rebuild();

    static QCoro::Task<> openPort(QPointer<TunnelsSheetModel> self, std::optional<Uuid> request, std::int64_t port);
    static QCoro::Task<> browse(QPointer<TunnelsSheetModel> self, std::int64_t localPort);

    QPointer<ConsoleModel> console_;
    QPointer<MacSession> watched_;
    std::optional<Uuid> requestID_;
    QString portText_;
    QString filter_;
    bool opening_ = false;
    QString problem_;
    SheetRows* ports_;
    SheetRows* tunnels_;
};

}  // namespace vintrel
