#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Account/CloudAccount.h"
#include "RemoteConsoleKit/Account/CloudMacJoin.h"
#include "VintrelLive/CancelToken.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

class ConsoleLog;
class ConsoleModel;

// Seconds between two join polls: quick while an approved Mac is expected to
// join, slow while the live socket announces changes, else in between.
double joinPollDelay(bool approvalWaiting, bool liveConnected);

// The joins of a poll that wait for a decision here: "attached" and not
// settled, newest first, the service's order kept among equal times.
std::vector<CloudMacJoin> waitingJoins(const std::vector<CloudMacJoin>& answer, const std::set<std::string>& settled);

// What a join sheet or card shows of a join: id, name, fingerprint (empty
// when the key is not one), createdAt and expiresAt (ms since 1970).
QVariantMap joinMap(const CloudMacJoin& join);

// The Macs that ask to join the account's workspace: polls the service,
// publishes the joins waiting for a decision and one of them as the prompt,
// and carries out approvals and declines. A Mac that then reports it joined
// is added to the console. Owned by the account controller, which runs the
// user's actions and passes in what it knows of the account. Main thread only.
class AccountJoins final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant joinPrompt READ joinPromptValue NOTIFY joinPromptChanged)
    Q_PROPERTY(QVariantList pendingJoins READ pendingJoinsValue NOTIFY pendingJoinsChanged)

public:
    struct Hooks {
        // The current account while signed in and ready, else nothing.
        std::function<std::optional<CloudAccount>()> account;
        std::function<bool()> liveConnected;
        std::function<void(QString)> setNotice;
        // Nothing once the console model is gone.
        std::function<ConsoleModel*()> console;
        // This computer's name for the workspace credentials.
        std::function<std::string()> deviceName;
    };

    static constexpr double approvalPace = 3;
    static constexpr double livePace = 60;
    static constexpr double idlePace = 15;

    AccountJoins(Clock& clock, ConsoleLog& log, Hooks hooks, QObject* parent = nullptr);
    ~AccountJoins() override;

    std::optional<CloudMacJoin> joinPrompt() const { return prompt_; }
    const std::vector<CloudMacJoin>& pendingJoins() const { return pending_; }
    QVariant joinPromptValue() const;
    QVariantList pendingJoinsValue() const;

    // Ends the previous poll loop and starts one that checks at once.
    void startLoop();
    void stop();
    // One poll; never throws.
    QCoro::Task<> check();
    // Whether an approval could be sent now: an account whose workspace
    // credentials can be made.
    bool canApprove() const;
    // Throw the service's or the grant's failure; the join then stays as it was.
    QCoro::Task<> approve(CloudMacJoin join);
    QCoro::Task<> decline(CloudMacJoin join);
    // Closes the prompt without a decision; its join stays listed.
    void dismiss();
    // Drops what belongs to the signed-in account and stops polling. Joins
    // settled or dismissed stay so while the app runs.
    void forgetAccount();

signals:
    void joinPromptChanged();
    void pendingJoinsChanged();

private:
    // The screen tests and pictures publish fixed joins through it.
    friend class DemoSeam;

    // What a request was made for; its answer counts only while it still holds.
    struct Asked {
        std::string workspaceID;
        std::uint64_t epoch = 0;
    };

    QCoro::Task<> poll(CancelToken token);
    std::optional<CloudAccount> account() const;
    std::optional<WorkspaceCredentials> credentials(const CloudAccount& account) const;
    bool stillFor(const Asked& asked) const;
    void apply(const std::vector<CloudMacJoin>& answer, const std::string& workspaceID, ConsoleModel& console);
    void joined(const CloudMacJoin& join, const std::string& workspaceID, ConsoleModel& console);
    void settle(const std::string& id);
    void closePromptFor(const std::string& id);
    void setPrompt(std::optional<CloudMacJoin> prompt);
    void setPending(std::vector<CloudMacJoin> pending);
    void note(const std::string& text);
    void notice(const std::string& text);

    Clock& clock_;
    ConsoleLog& log_;
    Hooks hooks_;
    std::optional<CloudMacJoin> prompt_;
    std::vector<CloudMacJoin> pending_;
    std::set<std::string> approvals_;
    std::set<std::string> settled_;
    std::set<std::string> dismissed_;
    CancelToken token_;
    // Moves on when the account is forgotten, so a late answer for it is dropped
    // even when the same workspace signs in again meanwhile.
    std::uint64_t epoch_ = 0;
};

}  // namespace vintrel
