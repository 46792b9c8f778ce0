#include "WelcomeModel.h"

#include "VintrelRemote/App/Account/AccountController.h"

namespace vintrel {

QString WelcomeModel::form() const {
    switch (look().form) {
    case WelcomeLook::Form::idle: return QStringLiteral("idle");
    case WelcomeLook::Form::busy: return QStringLiteral("busy");
    case WelcomeLook::Form::waiting: return QStringLiteral("waiting");
    }
    return QStringLiteral("idle");
}

void WelcomeModel::createAccount() {
    if (look().buttonsEnabled) emit signInOnWebRequested(true);
}

void WelcomeModel::signIn() {
    if (look().buttonsEnabled) emit signInOnWebRequested(false);
}

void WelcomeModel::openPageAgain() {
    if (look().form != WelcomeLook::Form::waiting) return;
    switch (reopenStep(pendingSignInUrl_.isValid() && !pendingSignInUrl_.isEmpty())) {
    case ReopenStep::openRememberedPage: emit openUrlRequested(pendingSignInUrl_); break;
    case ReopenStep::startCreatingAccount: emit signInOnWebRequested(true); break;
    }
}

void WelcomeModel::cancel() {
    if (look().form == WelcomeLook::Form::waiting) emit cancelWebSignInRequested();
}

void WelcomeModel::reportIssue() {
    if (look().showsHints) emit reportIssueRequested();
}

void WelcomeModel::pressReturn() {
    if (look().returnCreatesAccount) emit signInOnWebRequested(true);
}

void WelcomeModel::follow(AccountController& account) {
    const auto show = [this, &account] {
        setBusy(account.busy());
        setWaitingForBrowser(account.waitingForBrowser());
        setProblem(account.problemText());
        setPendingSignInUrl(account.pendingSignInUrl());
    };
    for (auto signal : {&AccountController::busyChanged, &AccountController::waitingForBrowserChanged,
                        &AccountController::problemChanged}) {
        connect(&account, signal, this, show);
    }
    connect(this, &WelcomeModel::signInOnWebRequested, &account, &AccountController::signInOnWeb);
    connect(this, &WelcomeModel::cancelWebSignInRequested, &account, &AccountController::cancelWebSignIn);
    show();
}

}  // namespace vintrel
