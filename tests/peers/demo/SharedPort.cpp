#include "SharedPort.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>

namespace vintrel::demo {

namespace {

// A request line longer than this is no request of the console's.
constexpr qsizetype requestLineLimit = 8192;

}  // namespace

SharedPort::SharedPort(quint16 servicePort, quint16 relayPort) : servicePort_(servicePort), relayPort_(relayPort) {
    QObject::connect(&server_, &QTcpServer::newConnection, &context_, [this] {
        while (server_.hasPendingConnections()) {
            QTcpSocket* client = server_.nextPendingConnection();
            client->setParent(&context_);
            QObject::connect(client, &QTcpSocket::readyRead, &context_, [this, client] { examine(client); });
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

SharedPort::~SharedPort() = default;

bool SharedPort::listen() { return server_.listen(QHostAddress::LocalHost, 0); }

std::string SharedPort::baseURL() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

bool SharedPort::isRelayRequest(const QByteArray& requestLine) {
    static const QRegularExpression relay(QStringLiteral("\\A[A-Z]+ /v1/macs/[^/?# ]+/relay(\\?[^ ]*)? HTTP/1\\.1\\z"));
    return relay.match(QString::fromLatin1(requestLine)).hasMatch();
}

// Looks at the first request line without taking it: the chosen peer reads
// the request whole.
void SharedPort::examine(QTcpSocket* client) {
    const QByteArray seen = client->peek(requestLineLimit + 2);
    const qsizetype end = seen.indexOf("\r\n");
    if (end < 0) {
        if (seen.size() > requestLineLimit) client->abort();
        return;
    }
    QObject::disconnect(client, &QTcpSocket::readyRead, &context_, nullptr);
    splice(client, isRelayRequest(seen.left(end)) ? relayPort_ : servicePort_);
}

void SharedPort::splice(QTcpSocket* client, quint16 port) {
    auto* upstream = new QTcpSocket(&context_);
    QPointer<QTcpSocket> near(client);
    QPointer<QTcpSocket> far(upstream);
    auto reached = std::make_shared<bool>(false);
    QObject::connect(upstream, &QTcpSocket::connected, &context_, [near, far, reached] {
        *reached = true;
        if (near) far->write(near->readAll());
    });
    QObject::connect(client, &QTcpSocket::readyRead, &context_, [near, far] {
        if (far && far->state() == QAbstractSocket::ConnectedState) far->write(near->readAll());
    });
    QObject::connect(upstream, &QTcpSocket::readyRead, &context_, [near, far] {
        if (near) near->write(far->readAll());
    });
    // Each side's end ends the other, after what it still had to write.
    QObject::connect(client, &QTcpSocket::disconnected, &context_, [far] {
        if (far) far->disconnectFromHost();
    });
    QObject::connect(upstream, &QTcpSocket::disconnected, &context_, [near, far] {
        if (near) near->disconnectFromHost();
        far->deleteLater();
    });
    // A peer that cannot be reached: there is nothing to pass on.
    QObject::connect(upstream, &QTcpSocket::errorOccurred, &context_, [near, far, reached] {
        if (*reached) return;
        if (near) near->abort();
        far->deleteLater();
    });
    upstream->connectToHost(QHostAddress::LocalHost, port);
}

}  // namespace vintrel::demo
