#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vintrel {

class AccountController;

// What the account section shows for the controller's published state, and
// the controller's operations by the names its buttons use. It decides
// texts and which card shows; every action is the controller's.
class AccountModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Account/AccountController.h")
    Q_PROPERTY(vintrel::AccountController* account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(QString phaseView READ phaseView NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString syncStatus READ syncStatus NOTIFY changed)
    // The cards' fixed texts that name this computer, by key.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString setupWords READ setupWords NOTIFY changed)
    Q_PROPERTY(QString recoveryKey READ recoveryKey NOTIFY changed)
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    explicit AccountModel(QObject* parent = nullptr);

    AccountController* account() const;
    void setAccount(AccountController* account);

    QString phaseView() const;
    QString subtitle() const;
    QString syncStatus() const;
    QVariantMap texts() const;
    QString setupWords() const;
    QString recoveryKey() const;
    // {id, title, subtitle, icon, tint, controls, words} per device, in the controller's order.
    QVariantList devices() const;
    bool busy() const;
    bool waiting() const;
    QString problem() const;
    QString notice() const;

    // The recovery key on the clipboard (see SecretClipboard).
    Q_INVOKABLE void copyRecoveryKey();

signals:
    void accountChanged();
    void changed();

private:
    QPointer<AccountController> account_;
};

}  // namespace vintrel
