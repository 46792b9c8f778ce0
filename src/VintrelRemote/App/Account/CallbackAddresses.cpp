#include "VintrelRemote/App/Account/CallbackAddresses.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

#include "RemoteConsoleKit/Account/WebSignIn.h"

namespace vintrel {

namespace {

// One address per line, UTF-8, then the request for the window; the console
// answers each line with the acknowledgement.
constexpr char handOffAcknowledgement[] = "ok\n";
constexpr char showRequest[] = "show";

bool inAbstractNamespace(const QString& serverName) { return !serverName.startsWith(QLatin1Char('/')); }

// Whoever is on the other end of a connected local socket: the same user as
// this process, or someone to tell nothing and take nothing from.
bool isThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    const qintptr descriptor = socket.socketDescriptor();
    return descriptor >= 0 && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}

void connectTo(QLocalSocket& socket, const QString& serverName) {
    if (inAbstractNamespace(serverName)) socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(serverName);
}

bool isCallbackAddress(const QString& text) {
    const QString prefix = QString::fromLatin1(WebSignIn::callbackScheme.data(), qsizetype(WebSignIn::callbackScheme.size())) + ":";
    return text.startsWith(prefix, Qt::CaseInsensitive) && text.size() <= CallbackAddresses::maximumAddressLength &&
           !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

}  // namespace

CallbackAddresses::CallbackAddresses(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, &CallbackAddresses::accept);
}

CallbackAddresses::~CallbackAddresses() = default;

QString CallbackAddresses::serverNameFor(const std::string& dataFolder) {
    // Short enough for a socket path whatever the folder's length.
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(dataFolder)));
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    // Empty unless the folder is the user's own with mode 0700: a folder in
    // the shared temporary folder that someone else made first is refused.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("vintrel-remote-%1").arg(digest));
    // A bare name would be a file in the shared temporary folder, which
    // anyone may bind first. In the abstract namespace anyone may too, so
    // both ends check the other's user before a word is passed.
    return QStringLiteral("vintrel-remote-%1-%2").arg(::geteuid()).arg(digest);
}

QStringList CallbackAddresses::addressesIn(const QStringList& arguments) {
    QStringList addresses;
    for (const QString& argument : arguments) {
        if (isCallbackAddress(argument)) addresses.push_back(argument);
    }
    return addresses;
}

CallbackAddresses::HandOff CallbackAddresses::handOff(const QString& serverName, const QStringList& addresses,
                                                     int timeoutMilliseconds) {
    QLocalSocket socket;
    connectTo(socket, serverName);
    if (!socket.waitForConnected(timeoutMilliseconds)) return HandOff::unanswered;
    // Before a word: whoever listens there would receive the sign-in.
    if (!isThisUser(socket)) return HandOff::anotherUser;
    QList<QByteArray> lines;
    for (const QString& address : addresses) {
        if (isCallbackAddress(address)) lines.push_back(address.toUtf8());
    }
    lines.push_back(showRequest);
    for (const QByteArray& line : lines) {
        socket.write(line + '\n');
        if (!socket.waitForBytesWritten(timeoutMilliseconds)) return HandOff::unanswered;
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(timeoutMilliseconds)) return HandOff::unanswered;
        }
        if (socket.readLine() != handOffAcknowledgement) return HandOff::unanswered;
    }
    socket.disconnectFromServer();
    return HandOff::taken;
}

bool CallbackAddresses::listen(const QString& serverName) {
    const bool abstract = inAbstractNamespace(serverName);
    // A file in the user's own folder is made for the user alone too.
    server_.setSocketOptions(abstract ? QLocalServer::AbstractNamespaceOption : QLocalServer::UserAccessOption);
    // Asked first: with access options the server is bound beside the name
    // and moved over it, which would take the socket from a running console.
    QLocalSocket probe;
    connectTo(probe, serverName);
    if (probe.waitForConnected(1000)) return false;
    if (server_.listen(serverName)) return true;
    // A name in the abstract namespace goes with its socket; only a file can be left behind.
    if (abstract || server_.serverError() != QAbstractSocket::AddressInUseError) return false;
    // Nobody answers on it: a console ended without removing its socket.
    QLocalServer::removeServer(serverName);
    return server_.listen(serverName);
}

QString CallbackAddresses::serverName() const { return server_.fullServerName(); }

void CallbackAddresses::deliver(const QString& address) {
    if (!isCallbackAddress(address)) return;
    if (handler_) {
        handler_(address);
        return;
    }
    held_.push_back(address);
    if (held_.size() > maximumHeld) held_.pop_front();
}

void CallbackAddresses::attach(Handler handler) {
    handler_ = std::move(handler);
    if (!handler_) return;
    // Taken out before the calls, so a handler that delivers again cannot
    // see one of these twice.
    std::deque<QString> held = std::exchange(held_, {});
    QPointer<CallbackAddresses> self(this);
    for (const QString& address : held) {
        if (!self || !self->handler_) return;
        self->handler_(address);
    }
}

void CallbackAddresses::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isThisUser(*socket)) {
            // Another user's addresses and requests are not this console's to follow.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A line that does not end within any address's length (four bytes
            // a character at most) is not one: the peer is cut off.
            constexpr qint64 lineLimit = maximumAddressLength * 4 + 1;
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(lineLimit + 1);
                if (!line.endsWith('\n')) {
                    socket->abort();
                    return;
                }
                const QByteArray text = line.chopped(1);
                socket->write(handOffAcknowledgement);
                if (text == showRequest) {
                    emit showRequested();
                } else {
                    deliver(QString::fromUtf8(text));
                }
            }
            if (socket->bytesAvailable() > lineLimit) socket->abort();
        });
    }
}

}  // namespace vintrel
