#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "WelcomeLook.h"

#include "VintrelRemote/Views/Theme/PropertyChange.h"

namespace vintrel {

class AccountController;

// What the welcome screen shows and asks for. The account controller feeds
// its state (busy, waiting for the browser, the problem sentence, the page of
// a pending browser sign-in) and answers its requests; the screen only binds.
class WelcomeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY stateChanged)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser WRITE setWaitingForBrowser NOTIFY stateChanged)
    Q_PROPERTY(QString problem READ problem WRITE setProblem NOTIFY stateChanged)
    Q_PROPERTY(QUrl pendingSignInUrl READ pendingSignInUrl WRITE setPendingSignInUrl NOTIFY stateChanged)
    // "idle", "busy" or "waiting"
    Q_PROPERTY(QString form READ form NOTIFY stateChanged)
    Q_PROPERTY(bool showsButtons READ showsButtons NOTIFY stateChanged)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY stateChanged)
    Q_PROPERTY(bool showsProblem READ showsProblem NOTIFY stateChanged)
    Q_PROPERTY(bool showsHints READ showsHints NOTIFY stateChanged)
public:
    using QObject::QObject;

    bool busy() const { return busy_; }
    void setBusy(bool busy) { if (changeValue(busy_, busy)) emit stateChanged(); }
    bool waitingForBrowser() const { return waiting_; }
    void setWaitingForBrowser(bool waiting) { if (changeValue(waiting_, waiting)) emit stateChanged(); }
    QString problem() const { return problem_; }
    void setProblem(const QString& problem) { if (changeValue(problem_, problem)) emit stateChanged(); }
    QUrl pendingSignInUrl() const { return pendingSignInUrl_; }
    void setPendingSignInUrl(const QUrl& url) { if (changeValue(pendingSignInUrl_, url)) emit stateChanged(); }
    Q_SIGNAL void stateChanged();

    QString form() const;
    bool showsButtons() const { return look().showsButtons; }
    bool buttonsEnabled() const { return look().buttonsEnabled; }
    bool showsProgress() const { return look().showsProgress; }
    bool showsProblem() const { return look().showsProblem; }
    bool showsHints() const { return look().showsHints; }

    // The screen's buttons. Each does nothing when its button is not usable
    // in the current look.
    Q_INVOKABLE void createAccount();
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void openPageAgain();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void reportIssue();
    // The Return key: the create-account button is the default action.
    Q_INVOKABLE void pressReturn();

    // Shows the account's sign-in state and hands it the sign-in requests.
    void follow(AccountController& account);

signals:
    // Start a browser sign-in, the site starting on account creation or on signing in.
    void signInOnWebRequested(bool creating);
    // Open the remembered sign-in page again in the default browser.
    void openUrlRequested(const QUrl& url);
    void cancelWebSignInRequested();
    void reportIssueRequested();

private:
    WelcomeLook look() const { return welcomeLook(waiting_, busy_, !problem_.isEmpty()); }

    bool busy_ = false;
    bool waiting_ = false;
    QString problem_;
    QUrl pendingSignInUrl_;
};

}  // namespace vintrel
