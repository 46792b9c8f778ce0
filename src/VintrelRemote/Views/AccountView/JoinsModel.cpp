/*
 * Turns the account controller's pending joins and open join prompt into texts and maps that QML
 * binds to. Nothing is cached: each getter reads the account afresh, and one shared signal,
 * changed, tells QML to read again. That signal is raised by the account's own signals, by the
 * redraw clock and by swapping the account or the console. The console supplies the time, so the
 * two setters can come in either order, and without an account the getters give empty values.
 */
#include "JoinsModel.h"

#include "VintrelLive/Clock.h"
#include "VintrelRemote/App/Account/AccountController.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"
#include "VintrelRemote/Views/Theme/Format.h"

namespace vintrel {

namespace {

// The division is done in double, so parts of a second survive: 1500 becomes 1.5 seconds.
Date dateOf(std::int64_t milliseconds) { return Date::fromUnix(static_cast<double>(milliseconds) / 1000); }

}  // namespace

// Phrases such as "2 minutes ago" age while the data stays the same, so each tick raises changed
// to have QML fetch the texts again.
JoinsModel::JoinsModel(QObject* parent) : QObject(parent), redraw_(redrawInterval, [this] { emit changed(); }) {}

void JoinsModel::setAccount(AccountController* account) {
    if (account_ == account) return;
    // Without this the previous account would go on raising changed here after it was replaced.
    if (account_) disconnect(account_, nullptr, this, nullptr);
    account_ = account;
    if (account_) {
        // These signals share one member pointer type, which lets a single loop forward them to
        // changed.
        for (auto signal : {&AccountController::pendingJoinsChanged, &AccountController::joinPromptChanged,
                            &AccountController::busyChanged, &AccountController::problemChanged}) {
            connect(account_, signal, this, &JoinsModel::changed);
        }
    }
    emit accountChanged();
    emit changed();
}

void JoinsModel::setConsole(ConsoleModel* console) {
    if (console_ == console) return;
    console_ = console;
    redraw_.follow(console_ ? &console_->clock() : nullptr);
    emit consoleChanged();
    emit changed();
}

// Until a console is set, the system clock stands in, so the texts can be built at any time.
Date JoinsModel::now() const { return console_ ? console_->clock().now() : Clock::system().now(); }

std::string JoinsModel::detail(std::int64_t createdAt, std::int64_t expiresAt, Date now) {
    return "Asked " + Format::relativeWords(dateOf(createdAt), now) + " \u00B7 expires " +
           Format::relativeWords(dateOf(expiresAt), now);
}

std::string JoinsModel::sentence(const std::string& name, std::int64_t createdAt, Date now) {
    return "Someone signed in to your Vintrel Remote account and asked to add \u201C" + name + "\u201D from that Mac " +
           Format::relativeWords(dateOf(createdAt), now) + ". Approve only if that was you.";
}

QVariantList JoinsModel::cards() const {
    QVariantList cards;
    if (!account_) return cards;
    // The time is read once, so all cards in a list are measured against the same instant.
    const Date at = now();
    for (const CloudMacJoin& join : account_->pendingJoins()) {
        cards.push_back(QVariantMap{{QStringLiteral("id"), QString::fromStdString(join.id)},
                                    {QStringLiteral("name"), QString::fromStdString(join.name)},
                                    {QStringLiteral("detail"), QString::fromStdString(detail(join.createdAt, join.expiresAt, at))},
                                    {QStringLiteral("fingerprint"), QString::fromStdString(join.fingerprint().value_or(""))}});
    }
    return cards;
}

QVariantMap JoinsModel::prompt() const {
    if (!account_) return {};
    const std::optional<CloudMacJoin> join = account_->joinPrompt();
    // An empty map is how QML learns that no prompt is open.
    if (!join) return {};
    return {{QStringLiteral("id"), QString::fromStdString(join->id)},
            {QStringLiteral("title"), QStringLiteral("Add %1 to your account?").arg(QString::fromStdString(join->name))},
            {QStringLiteral("sentence"), QString::fromStdString(sentence(join->name, join->createdAt, now()))},
            {QStringLiteral("fingerprint"), QString::fromStdString(join->fingerprint().value_or(""))}};
}

bool JoinsModel::busy() const { return account_ && account_->busy(); }
QString JoinsModel::problem() const { return account_ ? account_->problemText() : QString(); }

AccountController* JoinsModel::account() const { return account_; }

ConsoleModel* JoinsModel::console() const { return console_; }

}  // namespace vintrel
