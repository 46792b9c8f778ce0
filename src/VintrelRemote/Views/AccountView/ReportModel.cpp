/*
 * Holds the form of an issue report, decides whether it may be sent, and sends it in a coroutine
 * through the account controller. The setters store a value and raise formChanged, which makes QML
 * ask again for the counter, the limit and canSend. Sending runs from send() to sendTask(), which
 * comes back to the model only if it still exists and then records either success or a failure
 * sentence. While sending_ is set, canSend is false, so two reports can't be under way at once.
 */
#include "ReportModel.h"

#include <QRegularExpression>

#include "RemoteConsoleKit/Account/CloudError.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelRemote/App/Account/AccountController.h"

namespace vintrel {

namespace {

struct Category {
    const char* id;
    const char* title;
};
// The order here is the order of the menu. The ids are what category_ holds and what is sent; the
// titles are for display.
constexpr Category categoryList[] = {{"bug", "Something is broken"},
                                     {"connection", "Connecting to a Mac"},
                                     {"account", "Account"},
                                     {"idea", "Idea or feedback"},
                                     {"other", "Something else"}};

}  // namespace

ReportModel::ReportModel(QObject* parent) : QObject(parent) {}

void ReportModel::setAccount(AccountController* account) {
    if (account_ == account) return;
    if (account_) disconnect(account_, nullptr, this, nullptr);
    account_ = account;
    if (account_) {
        // The address feeds two groups of properties: subtitle and thanks are announced by
        // accountChanged, canSend by formChanged. Raising just one would leave the other group
        // outdated.
        connect(account_, &AccountController::emailChanged, this, [this] {
            emit accountChanged();
            emit formChanged();
        });
    }
    emit accountChanged();
    emit formChanged();
}

void ReportModel::setCategory(const QString& category) {
    if (category_ == category) return;
    category_ = category;
    emit formChanged();
}

void ReportModel::setMessage(const QString& message) {
    if (message_ == message) return;
    message_ = message;
    emit formChanged();
}

void ReportModel::setEmail(const QString& email) {
    if (email_ == email) return;
    email_ = email;
    emit formChanged();
}

void ReportModel::setIncludeLog(bool include) {
    if (includeLog_ == include) return;
    includeLog_ = include;
    emit formChanged();
}

QVariantList ReportModel::categories() const {
    QVariantList list;
    for (const Category& item : categoryList) {
        list.push_back(QVariantMap{{QStringLiteral("id"), QLatin1String(item.id)},
                                   {QStringLiteral("title"), QLatin1String(item.title)},
                                   {QStringLiteral("selected"), category_ == QLatin1String(item.id)}});
    }
    return list;
}

QString ReportModel::categoryTitle() const {
    for (const Category& item : categoryList) {
        if (category_ == QLatin1String(item.id)) return QLatin1String(item.title);
    }
    // A category that is not in the list has no title, and then no entry of categories() is
    // selected either.
    return {};
}

// Counts graphemes, so a letter with a combining accent is one character although it takes several
// bytes in UTF-8.
int ReportModel::characters(const QString& message) {
    return static_cast<int>(text::graphemeCount(message.toStdString()));
}

QString ReportModel::counter() const { return QStringLiteral("%1/%2").arg(characters(message_)).arg(messageLimit); }

// Being over the limit does not stop sending: canSend ignores it and sentMessage() cuts the text,
// so 5,001 characters go out as 5,000.
bool ReportModel::overLimit() const { return characters(message_) > messageLimit; }

bool ReportModel::emailLooksRight(const QString& accountEmail, const QString& typed) {
    if (!accountEmail.isEmpty()) return true;
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(typed).hasMatch();
}

// "  too short  " counts as 9 characters after trimming and is refused.
bool ReportModel::longEnough(const QString& message) { return characters(message.trimmed()) >= shortestMessage; }

std::string ReportModel::sentMessage(const QString& message) {
    return text::graphemePrefix(message.toStdString(), messageLimit);
}

bool ReportModel::canSend() const { return longEnough(message_) && emailLooksRight(accountEmail(), email_) && !sending_; }

QString ReportModel::accountEmail() const { return account_ ? account_->emailText() : QString(); }

QString ReportModel::subtitle() const {
    const QString email = accountEmail();
    return email.isEmpty() ? QStringLiteral("Goes to Vintrel support. We reply by email.")
                           : QStringLiteral("Goes to Vintrel support. We reply by email to %1.").arg(email);
}

QString ReportModel::thanks() const {
    const QString email = accountEmail();
    return email.isEmpty() ? QStringLiteral("Thank you. Your report reached Vintrel support. We reply by email.")
                           : QStringLiteral("Thank you. Your report reached Vintrel support. We reply by email to %1.").arg(email);
}

// Rethrowing is the way to learn the type behind an exception_ptr. The pointer must not be null;
// sendTask() calls this only after it has caught something.
QString ReportModel::failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CloudError& cloud) {
        if (cloud.isRefused(429))
            return QStringLiteral("Too many reports just now. Try again in an hour, or email %1.").arg(QLatin1String(supportAddress));
    } catch (...) {
    }
    return QStringLiteral("It could not be sent. Check your connection, or email %1.").arg(QLatin1String(supportAddress));
}

void ReportModel::send() {
    // canSend can be true without a controller, when the typed address is valid, so the account is
    // checked separately.
    if (!canSend() || !account_) return;
    // Set before the task starts, so that another call meanwhile stops at canSend().
    sending_ = true;
    failure_.clear();
    emit stateChanged();
    emit formChanged();
    const QString email = accountEmail();
    // The task is static and takes its values by copy, so it reads nothing from the model while it
    // waits. The typed address goes along only when the account has none.
    sendTask(QPointer<ReportModel>(this), account_, category_.toStdString(), sentMessage(message_),
             email.isEmpty() ? std::optional<std::string>(email_.toStdString()) : std::nullopt, includeLog_);
}

QCoro::Task<> ReportModel::sendTask(QPointer<ReportModel> self, QPointer<AccountController> account, std::string category,
                                    std::string message, std::optional<std::string> email, bool includeLog) {
    std::exception_ptr failure;
    try {
        co_await account->reportIssue(std::move(category), std::move(message), std::move(email), includeLog);
    } catch (...) {
        // Kept for later, because the model must be checked before anything is written to it.
        failure = std::current_exception();
    }
    // The sheet may have closed meanwhile.
    if (!self) co_return;
    if (failure) self->failure_ = failureText(failure);
    else self->sent_ = true;
    self->sending_ = false;
    // canSend depends on sending_ but is announced by formChanged, so both signals are needed.
    emit self->stateChanged();
    emit self->formChanged();
}

AccountController* ReportModel::account() const { return account_; }

}  // namespace vintrel
