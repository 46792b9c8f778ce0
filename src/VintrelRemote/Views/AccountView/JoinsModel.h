#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "VintrelCore/Utilities/Date.h"
#include "VintrelRemote/Views/Theme/PageClock.h"

namespace vintrel {

class AccountController;
class ConsoleModel;

// The texts of the Macs waiting to join the account, for the overview's
// strip and the join prompt. Relative times are taken on the console's clock
// and redrawn every 30 seconds of it while the model lives.
class JoinsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Account/AccountController.h")
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_PROPERTY(vintrel::AccountController* account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    // {id, name, detail, fingerprint} per waiting request, newest first.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // The open prompt as {id, title, sentence, fingerprint}, or an empty map.
    Q_PROPERTY(QVariantMap prompt READ prompt NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)

public:
    static constexpr double redrawInterval = 30;

    explicit JoinsModel(QObject* parent = nullptr);

    AccountController* account() const;
    void setAccount(AccountController* account);
    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);

    QVariantList cards() const;
    QVariantMap prompt() const;
    bool busy() const;
    QString problem() const;

    // "Asked 2 minutes ago · expires tomorrow", from milliseconds since 1970.
    static std::string detail(std::int64_t createdAt, std::int64_t expiresAt, Date now);
    // The prompt's sentence, the name between typographic quotes.
    static std::string sentence(const std::string& name, std::int64_t createdAt, Date now);

signals:
    void accountChanged();
    void consoleChanged();
    void changed();

private:
    Date now() const;

    QPointer<AccountController> account_;
    QPointer<ConsoleModel> console_;
    PageClock redraw_;
};

}  // namespace vintrel
