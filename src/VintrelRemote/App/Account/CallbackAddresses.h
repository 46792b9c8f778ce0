#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <string>

namespace vintrel {

// Where the desktop's sign-in callback addresses ("vintrelremote://…") reach
// the account controller. The desktop entry starts the console with the
// address as its argument; when a console is already running on the same
// data folder, the new process hands the address over through that
// console's local socket, asks it to show its window, and exits. Only the
// same user may be on either end: each side checks the other's before a
// word is passed. Addresses that arrive before the controller is attached
// are held and passed on once, in order, when it is. Main thread only.
class CallbackAddresses final : public QObject {
    Q_OBJECT

public:
    // An address longer than this is not a callback and is dropped.
    static constexpr qsizetype maximumAddressLength = 8192;
    // Held addresses beyond this count drop the oldest: only the newest
    // sign-in can still finish.
    static constexpr std::size_t maximumHeld = 16;
    static constexpr int handOffMilliseconds = 5000;

    using Handler = std::function<void(const QString&)>;

    enum class HandOff {
        taken,        // the running console took every address and shows its window
        unanswered,   // none listens, or it did not answer in time
        anotherUser,  // another user listens on the name: nothing was passed
    };

    explicit CallbackAddresses(QObject* parent = nullptr);
    ~CallbackAddresses() override;

    // The local socket of the console running on `dataFolder`: named after
    // the folder, so that a console on another folder (the demo's) is never
    // taken for it; in the user's private runtime folder (owned by the user,
    // mode 0700), else a per-user name in the abstract namespace, never in
    // the shared temporary folder. A name that is not a path is taken as one
    // in the abstract namespace throughout.
    static QString serverNameFor(const std::string& dataFolder);
    // The callback addresses among a process's arguments, in order.
    static QStringList addressesIn(const QStringList& arguments);
    // From a process that is not the running console: hands every address to
    // the console listening on `serverName`, then asks it to show its window.
    // Blocks the calling thread; used before any event loop runs.
    static HandOff handOff(const QString& serverName, const QStringList& addresses,
                           int timeoutMilliseconds = handOffMilliseconds);

    // Starts taking addresses from later console processes of this user;
    // another user's connections are dropped unheard. A socket left by a
    // console that is gone is replaced; false when someone listens already.
    bool listen(const QString& serverName);
    QString serverName() const;

    // Takes one address from this process (its own arguments) or a later one.
    void deliver(const QString& address);
    // From now on every address goes to `handler`; the held ones first.
    void attach(Handler handler);

signals:
    // A later console process asked for this one's window.
    void showRequested();

private:
    void accept();

    QLocalServer server_;
    Handler handler_;
    std::deque<QString> held_;
};

}  // namespace vintrel
