#include "AccountModel.h"

#include <QDateTime>

#include "AccountTexts.h"
#include "SecretClipboard.h"
#include "VintrelRemote/App/Account/AccountController.h"

namespace vintrel {

AccountModel::AccountModel(QObject* parent) : QObject(parent) {}

void AccountModel::setAccount(AccountController* account) {
    if (account_ == account) return;
    if (account_) disconnect(account_, nullptr, this, nullptr);
    account_ = account;
    if (account_) {
        for (auto signal : {&AccountController::phaseChanged, &AccountController::busyChanged,
                            &AccountController::problemChanged, &AccountController::noticeChanged,
                            &AccountController::emailChanged, &AccountController::devicesChanged,
                            &AccountController::lastSyncChanged, &AccountController::waitingForBrowserChanged}) {
            connect(account_, signal, this, &AccountModel::changed);
        }
    }
    emit accountChanged();
    emit changed();
}

QString AccountModel::phaseView() const {
    if (!account_) return QStringLiteral("signedOut");
    return AccountTexts::phaseView(account_->phaseKind(), account_->setupStep());
}

QString AccountModel::subtitle() const {
    return account_ ? AccountTexts::sectionSubtitle(account_->phaseKind(), account_->emailText())
                    : AccountTexts::sectionSubtitle(AccountController::Phase::signedOut, {});
}

QString AccountModel::syncStatus() const {
    return AccountTexts::syncStatus(account_ ? account_->lastSyncTime() : QDateTime());
}

QVariantMap AccountModel::texts() const { return AccountTexts::cardTexts(); }

QString AccountModel::setupWords() const { return account_ ? AccountTexts::joinedWords(account_->words(), true) : QString(); }

QString AccountModel::recoveryKey() const { return account_ ? account_->recoveryKey() : QString(); }

QVariantList AccountModel::devices() const {
    QVariantList rows;
    if (!account_) return rows;
    for (const QVariant& value : account_->deviceList()) {
        const QVariantMap device = value.toMap();
        const AccountTexts::DeviceLook look = AccountTexts::deviceLook(
            device.value(QStringLiteral("name")).toString(), device.value(QStringLiteral("status")).toString(),
            device.value(QStringLiteral("current")).toBool(), device.value(QStringLiteral("lastSeenAt")).toDateTime(),
            device.value(QStringLiteral("words")).toStringList());
        rows.push_back(QVariantMap{{QStringLiteral("id"), device.value(QStringLiteral("id"))},
                                   {QStringLiteral("title"), look.title},
                                   {QStringLiteral("subtitle"), look.subtitle},
                                   {QStringLiteral("icon"), look.icon},
                                   {QStringLiteral("tint"), look.tint},
                                   {QStringLiteral("controls"), look.controls},
                                   {QStringLiteral("words"), look.words}});
    }
    return rows;
}

bool AccountModel::busy() const { return account_ && account_->busy(); }
bool AccountModel::waiting() const { return account_ && account_->waitingForBrowser(); }
QString AccountModel::problem() const { return account_ ? account_->problemText() : QString(); }
QString AccountModel::notice() const { return account_ ? account_->noticeText() : QString(); }

void AccountModel::copyRecoveryKey() {
    if (account_ && !account_->recoveryKey().isEmpty()) copySecret(account_->recoveryKey(), account_->clock());
}

AccountController* AccountModel::account() const { return account_; }

}  // namespace vintrel
