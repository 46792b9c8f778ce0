#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

#include "SSHSheetRules.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")

namespace vintrel {

class DemoSeam;

// The SSH sheet of the Mac the console's SSH request names: finds the Mac's
// SSH server on the networks this console reaches, or opens a tunnel to its
// port 22 when the Mac is on the relay and allows it, then hands the login
// to the chosen terminal and shows the command. A new request starts afresh.
class SSHSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    // A request for a paired Mac is pending.
    Q_PROPERTY(bool shown READ shown NOTIFY requestChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "looking", "opened", "noAnswer", "failed" or "offline".
    Q_PROPERTY(QString step READ step NOTIFY changed)
    Q_PROPERTY(QStringList body READ body NOTIFY changed)
    Q_PROPERTY(QStringList steps READ steps NOTIFY changed)
    Q_PROPERTY(QStringList captions READ captions NOTIFY changed)
    // The command of the opened step, else "".
    Q_PROPERTY(QString command READ command NOTIFY changed)
    // Each: title, action ("close", "start", "tunnel"), isDefault, isCancel.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)

public:
    explicit SSHSheetModel(QObject* parent = nullptr);

    ConsoleModel* console() const { return console_; }
    void setConsole(ConsoleModel* console);
    bool shown() const { return session() != nullptr; }
    QString title() const;
    QString step() const;
    QStringList body() const;
    QStringList steps() const;
    QStringList captions() const;
    QString command() const;
    QVariantList buttons() const;

    const SSHStep& currentStep() const { return step_; }

    // The search; runs by itself for every new request.
    Q_INVOKABLE void start();
    Q_INVOKABLE void openThroughTunnel();
    // Runs a button's action other than closing.
    Q_INVOKABLE void run(const QString& action);
    Q_INVOKABLE void copy() const;
    // Clears the request.
    Q_INVOKABLE void dismiss();

signals:
    void consoleChanged();
    void requestChanged();
    void changed();

private:
    friend class DemoSeam;

    MacSession* session() const;
    void followRequest();
    void watch(MacSession* session);
    void setStep(SSHStep step);
    SSHTunnelAccess access() const;
    std::optional<std::string> userName() const;
    SSHTerminal terminal() const;
    std::string macName() const;

    // Each flow holds the generation it started in; a newer flow or request
    // makes it stop at its next resumption.
    static QCoro::Task<> search(QPointer<SSHSheetModel> self, std::uint64_t generation);
    static QCoro::Task<> tunnel(QPointer<SSHSheetModel> self, std::uint64_t generation);
    // Hands the login to the terminal; without a URL or command (the user
    // name was refused) the step tells why instead.
    static QCoro::Task<> launch(QPointer<SSHSheetModel> self, std::uint64_t generation, std::optional<std::string> url,
                                std::optional<std::string> command, bool throughTunnel);
    bool current(std::uint64_t generation) const { return generation == generation_ && session(); }

    QPointer<ConsoleModel> console_;
    QPointer<MacSession> watched_;
    std::optional<Uuid> requestID_;
    SSHStep step_;
    std::uint64_t generation_ = 0;
};

}  // namespace vintrel
