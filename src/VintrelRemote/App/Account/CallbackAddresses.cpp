#include "VintrelRemote/App/Account/CallbackAddresses.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <unistd.h>

#include "RemoteConsoleKit/Account/WebSignIn.h"

namespace vintrel {

namespace {

// One address per line, UTF-8, then the request for the window; the console
// answers each line with the acknowledgement.
constexpr char handOffAcknowledgement[] = "ok\n";
constexpr char showRequest[] = "show";

bool isCallbackAddress(const QString& text) {
    const QString prefix = QString::fromLatin1(WebSignIn::callbackScheme.data(), qsizetype(WebSignIn::callbackScheme.size())) + ":";
    return text.startsWith(prefix, Qt::CaseInsensitive) && text.size() <= CallbackAddresses::maximumAddressLength &&
           !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

}  // namespace

CallbackAddresses::CallbackAddresses(QObject* parent) : QObject(parent) {
    // Only this user may hand addresses over.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &CallbackAddresses::accept);
}

CallbackAddresses::~CallbackAddresses() = default;

QString CallbackAddresses::serverNameFor(const std::string& dataFolder) {
    // Short enough for a socket path whatever the folder's length.
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(dataFolder)));
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("vintrel-remote-%1").arg(digest));
    return QStringLiteral("vintrel-remote-%1-%2").arg(::getuid()).arg(digest);
}

QStringList CallbackAddresses::addressesIn(const QStringList& arguments) {
    QStringList addresses;
    for (const QString& argument : arguments) {
        if (isCallbackAddress(argument)) addresses.push_back(argument);
    }
    return addresses;
}

bool CallbackAddresses::handOff(const QString& serverName, const QStringList& addresses, int timeoutMilliseconds) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMilliseconds)) return false;
    QList<QByteArray> lines;
    for (const QString& address : addresses) {
        if (isCallbackAddress(address)) lines.push_back(address.toUtf8());
    }
    lines.push_back(showRequest);
    for (const QByteArray& line : lines) {
        socket.write(line + '\n');
        if (!socket.waitForBytesWritten(timeoutMilliseconds)) return false;
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(timeoutMilliseconds)) return false;
        }
        if (socket.readLine() != handOffAcknowledgement) return false;
    }
    socket.disconnectFromServer();
    return true;
}

bool CallbackAddresses::listen(const QString& serverName) {
    // Asked first: with access options the server is bound beside the name
    // and moved over it, which would take the socket from a running console.
    QLocalSocket probe;
    probe.connectToServer(serverName);
    if (probe.waitForConnected(1000)) return false;
    if (server_.listen(serverName)) return true;
    if (server_.serverError() != QAbstractSocket::AddressInUseError) return false;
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
