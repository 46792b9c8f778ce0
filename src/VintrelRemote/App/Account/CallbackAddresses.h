#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace vintrel {

// Where the desktop's sign-in callback addresses ("vintrelremote://…") reach
// the account controller. The desktop entry starts the console with the
// address as its argument; when a console is already running, the new
// process hands the address over through a per-user local socket and exits.
// Addresses that arrive before the controller is attached are held and
// passed on once, in order, when it is. Main thread only.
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

    explicit CallbackAddresses(QObject* parent = nullptr);
    ~CallbackAddresses() override;

    // The local socket of this user's running console: in the user's private
    // runtime folder, else a per-user name in the temporary folder.
    static QString defaultServerName();
    // The callback addresses among a process's arguments, in order.
    static QStringList addressesIn(const QStringList& arguments);
    // From a process that is not the running console: hands every address to
    // the console listening on `serverName` and returns true once it took
    // them all; false when none listens or it did not answer in time. Blocks
    // the calling thread; used before any event loop runs.
    static bool handOff(const QString& serverName, const QStringList& addresses,
                        int timeoutMilliseconds = handOffMilliseconds);

    // Starts taking addresses from later console processes. A socket left by
    // a console that is gone is replaced; false when another console listens.
    bool listen(const QString& serverName = defaultServerName());
    QString serverName() const;

    // Takes one address from this process (its own arguments) or a later one.
    void deliver(const QString& address);
    // From now on every address goes to `handler`; the held ones first.
    void attach(Handler handler);

private:
    void accept();

    QLocalServer server_;
    Handler handler_;
    std::deque<QString> held_;
};

}  // namespace vintrel
