#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <string>

#include <qcoro/qcorotask.h>

namespace vintrel {

class AccountController;

// The report-an-issue sheet's form: what it may send, the counter, and the
// sending itself through the account controller, with its busy state and the
// sentence of a failure. A fresh model per opening starts from the defaults.
class ReportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Account/AccountController.h")
    Q_PROPERTY(vintrel::AccountController* account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY formChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY formChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    Q_PROPERTY(bool includeLog READ includeLog WRITE setIncludeLog NOTIFY formChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(bool sent READ sent NOTIFY stateChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY stateChanged)
    // {id, title, selected} in menu order.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY formChanged)
    Q_PROPERTY(QString categoryTitle READ categoryTitle NOTIFY formChanged)
    Q_PROPERTY(QString counter READ counter NOTIFY formChanged)
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY formChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY formChanged)
    // Signed in: the account's address, and no address field.
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY accountChanged)
    Q_PROPERTY(QString thanks READ thanks NOTIFY accountChanged)

public:
    static constexpr int messageLimit = 5000;
    static constexpr int shortestMessage = 10;
    static constexpr const char* supportAddress = "support@vintrel.app";

    explicit ReportModel(QObject* parent = nullptr);

    AccountController* account() const;
    void setAccount(AccountController* account);
    QString category() const { return category_; }
    void setCategory(const QString& category);
    QString message() const { return message_; }
    void setMessage(const QString& message);
    QString email() const { return email_; }
    void setEmail(const QString& email);
    bool includeLog() const { return includeLog_; }
    void setIncludeLog(bool include);
    bool sending() const { return sending_; }
    bool sent() const { return sent_; }
    QString failure() const { return failure_; }

    QVariantList categories() const;
    QString categoryTitle() const;
    QString counter() const;
    bool overLimit() const;
    bool canSend() const;
    QString accountEmail() const;
    QString subtitle() const;
    QString thanks() const;

    // Sends the form; the sheet stays open and shows how it went.
    Q_INVOKABLE void send();

    // The typed address is needed only while signed out, and must look like one.
    static bool emailLooksRight(const QString& accountEmail, const QString& typed);
    // At least ten characters once blanks and line breaks around them go.
    static bool longEnough(const QString& message);
    // User-perceived characters, as the counter shows them.
    static int characters(const QString& message);
    // The first 5,000 of them, as sent.
    static std::string sentMessage(const QString& message);
    // What the sheet says when sending failed.
    static QString failureText(const std::exception_ptr& error);

signals:
    void accountChanged();
    void formChanged();
    void stateChanged();

private:
    static QCoro::Task<> sendTask(QPointer<ReportModel> self, QPointer<AccountController> account, std::string category,
                                  std::string message, std::optional<std::string> email, bool includeLog);

    QPointer<AccountController> account_;
    QString category_ = QStringLiteral("bug");
    QString message_;
    QString email_;
    bool includeLog_ = false;
    bool sending_ = false;
    bool sent_ = false;
    QString failure_;
};

}  // namespace vintrel
