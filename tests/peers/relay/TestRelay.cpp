#include "relay/TestRelay.h"

#include "HttpHead.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace vintrel {

namespace {

constexpr qsizetype requestHeadLimit = 16384;
constexpr qint64 bridgedMessageLimit = 65536;
// What may wait to be written to one console before the peer is read again.
constexpr qint64 bridgedBacklogLimit = 1024 * 1024;

using peerHttp::lowercased;
using peerHttp::reasonPhrase;

std::optional<TestRelay::Request> parseHead(const QByteArray& bytes) {
    auto head = peerHttp::parseHead(bytes);
    if (!head) return std::nullopt;
    TestRelay::Request request;
    request.method = std::move(head->method);
    request.path = std::move(head->path);
    request.query = std::move(head->query);
    request.headers = std::move(head->headers);
    return request;
}

std::string header(const TestRelay::Request& request, const std::string& name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

// An unmasked close frame, as a server sends it.
QByteArray closeFrame(int code, const QString& reason) {
    QByteArray payload;
    payload.append(char((code >> 8) & 0xFF));
    payload.append(char(code & 0xFF));
    payload.append(reason.toUtf8().left(123));
    QByteArray frame;
    frame.append(char(0x88));
    frame.append(char(payload.size()));
    return frame + payload;
}

}  // namespace

struct TestRelay::Impl {
    Settings settings;
    bool secure = false;
    std::vector<Request> requests;
    std::vector<Console> consoles;

    struct Link {
        std::size_t index = 0;
        QPointer<QWebSocket> socket;
        // A console accepted while not answering: the bare TCP connection.
        QPointer<QTcpSocket> silent;
        QPointer<QTcpSocket> bridge;
        bool bridgeOpen = false;
        QByteArray toBridge;
        // Passed on to the console but not yet written to its socket.
        qint64 unsent = 0;
    };
    std::vector<std::unique_ptr<Link>> links;

    std::unique_ptr<QTcpServer> server;
    QWebSocketServer webSockets{QStringLiteral("vintrel-test-relay"), QWebSocketServer::NonSecureMode};
    // Receiver of every connection's signals and parent of every socket;
    // declared last so that it goes first.
    QObject context;

    Impl() {
        QObject::connect(&webSockets, &QWebSocketServer::newConnection, &context, [this] {
            while (webSockets.hasPendingConnections()) adopt(webSockets.nextPendingConnection());
        });
    }

    bool listenOn(std::unique_ptr<QTcpServer> listener, quint16 port) {
        server = std::move(listener);
        // Emitted once a connection is ready to use: for TLS, after its handshake.
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, &context, [this] {
            while (server->hasPendingConnections()) {
                QTcpSocket* socket = server->nextPendingConnection();
                socket->setParent(&context);
                QObject::connect(socket, &QTcpSocket::readyRead, &context, [this, socket] { examine(socket); });
                examine(socket);
            }
        });
        return server->listen(QHostAddress::LocalHost, port);
    }

    int decide(const Request& request) const {
        static const QRegularExpression relayPath(QStringLiteral("\\A/v1/macs/[0-9a-f]{64}/relay\\z"));
        if (request.method != "GET") return 405;
        if (!relayPath.match(QString::fromStdString(request.path)).hasMatch()) return 404;
        if (!request.query.empty() && request.query != "tunnel=1") return 400;
        if (header(request, "authorization") != "Bearer " + settings.token) return 401;
        if (header(request, "x-device-id") != settings.deviceID) return 403;
        if (lowercased(header(request, "upgrade")) != "websocket" || header(request, "sec-websocket-key").empty() ||
            header(request, "sec-websocket-version") != "13") {
            return 400;
        }
        return settings.refusal != 0 ? settings.refusal : 101;
    }

    // Looks at a request without taking it, so that an accepted one can be
    // handed whole to the WebSocket server.
    void examine(QTcpSocket* socket) {
        const QByteArray seen = socket->peek(socket->bytesAvailable() + 1);
        const qsizetype end = seen.indexOf("\r\n\r\n");
        if (end < 0) {
            if (seen.size() > requestHeadLimit) refuse(socket, 431);
            return;
        }
        QObject::disconnect(socket, nullptr, &context, nullptr);
        auto request = parseHead(seen.left(end));
        if (!request) {
            refuse(socket, 400);
            return;
        }
        request->status = decide(*request);
        requests.push_back(*request);
        if (request->status != 101) {
            refuse(socket, request->status);
        } else if (!settings.answers) {
            socket->read(end + 4);
            acceptSilently(socket, *request);
        } else {
            webSockets.handleConnection(socket);
        }
    }

    void refuse(QTcpSocket* socket, int status) {
        QObject::disconnect(socket, nullptr, &context, nullptr);
        socket->readAll();
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) +
                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
    }

    Link& newConsole(const std::string& path, bool tunnel) {
        consoles.push_back(Console{path, tunnel});
        links.push_back(std::make_unique<Link>());
        links.back()->index = consoles.size() - 1;
        return *links.back();
    }

    void acceptSilently(QTcpSocket* socket, const Request& request) {
        const QByteArray accept =
            QCryptographicHash::hash(QByteArray::fromStdString(header(request, "sec-websocket-key")) +
                                         "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                     QCryptographicHash::Sha1)
                .toBase64();
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: " +
                      accept + "\r\n\r\n");
        Link& link = newConsole(request.path, request.query == "tunnel=1");
        link.silent = socket;
        const std::size_t index = link.index;
        QObject::connect(socket, &QTcpSocket::readyRead, &context,
                         [this, socket, index] { consoles[index].ignoredBytes += std::size_t(socket->readAll().size()); });
        QObject::connect(socket, &QTcpSocket::disconnected, &context, [this, index] { consoles[index].open = false; });
    }

    void adopt(QWebSocket* socket) {
        socket->setParent(&context);
        const QUrl url = socket->requestUrl();
        Link& link = newConsole(url.path().toStdString(), url.query() == QStringLiteral("tunnel=1"));
        link.socket = socket;
        Link* l = &link;
        const std::size_t index = link.index;
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, &context, [this, l, index](const QByteArray& bytes) {
            consoles[index].binarySizes.push_back(std::size_t(bytes.size()));
            if (!l->bridge) return;
            if (l->bridgeOpen) {
                l->bridge->write(bytes);
            } else {
                l->toBridge += bytes;
            }
        });
        QObject::connect(socket, &QWebSocket::pong, &context, [this, index] { ++consoles[index].pongs; });
        QObject::connect(socket, &QWebSocket::textMessageReceived, &context,
                         [this, index](const QString& text) { consoles[index].texts.push_back(text.toStdString()); });
        QObject::connect(socket, &QWebSocket::disconnected, &context, [this, l, index] {
            Console& console = consoles[index];
            console.open = false;
            if (l->socket && l->socket->closeCode() != QWebSocketProtocol::CloseCodeAbnormalDisconnection) {
                console.close = std::make_pair(int(l->socket->closeCode()), l->socket->closeReason().toStdString());
            }
            if (l->bridge) l->bridge->disconnectFromHost();
        });
        if (const quint16 port = bridgePortFor(url.path()); port != 0) bridge(*l, port);
    }

    // "/v1/macs/<id>/relay": the Mac's own bridge when it has one.
    quint16 bridgePortFor(const QString& path) const {
        const QString mac = path.section(QLatin1Char('/'), 3, 3);
        const auto found = settings.macBridges.find(mac.toStdString());
        return found == settings.macBridges.end() ? settings.bridgePort : found->second;
    }

    static void passOn(Link& link) {
        while (link.socket && link.bridge && link.bridge->bytesAvailable() > 0 && link.unsent < bridgedBacklogLimit) {
            const QByteArray piece = link.bridge->read(bridgedMessageLimit);
            link.unsent += piece.size();
            link.socket->sendBinaryMessage(piece);
        }
    }

    void bridge(Link& link, quint16 port) {
        auto* peer = new QTcpSocket(&context);
        link.bridge = peer;
        Link* l = &link;
        QObject::connect(peer, &QTcpSocket::connected, &context, [l] {
            l->bridgeOpen = true;
            l->bridge->write(std::exchange(l->toBridge, QByteArray()));
        });
        // Passed on the way the agent's side of a relay sends: in binary
        // messages of at most 64 KiB, however much has piled up. A console
        // that does not read holds the peer back, as a relay must.
        peer->setReadBufferSize(bridgedBacklogLimit);
        QObject::connect(peer, &QTcpSocket::readyRead, &context, [l] { passOn(*l); });
        if (l->socket) {
            QObject::connect(l->socket, &QWebSocket::bytesWritten, &context, [l](qint64 written) {
                l->unsent = std::max<qint64>(0, l->unsent - written);
                passOn(*l);
            });
        }
        QObject::connect(peer, &QTcpSocket::disconnected, &context, [l] {
            if (l->socket && l->socket->state() == QAbstractSocket::ConnectedState) l->socket->close();
        });
        QObject::connect(peer, &QTcpSocket::errorOccurred, &context, [l] {
            if (!l->bridgeOpen && l->socket && l->socket->state() == QAbstractSocket::ConnectedState) {
                l->socket->close(QWebSocketProtocol::CloseCodeBadOperation, QStringLiteral("The Mac cannot be reached."));
            }
        });
        peer->connectToHost(settings.bridgeHost, port);
    }
};

TestRelay::TestRelay() : TestRelay(Settings{}) {}

TestRelay::TestRelay(Settings settings) : impl_(std::make_unique<Impl>()) { impl_->settings = std::move(settings); }

TestRelay::~TestRelay() = default;

bool TestRelay::listen(quint16 port) { return impl_->listenOn(std::make_unique<QTcpServer>(), port); }

bool TestRelay::listenSecurely(const QSslConfiguration& configuration, quint16 port) {
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    impl_->secure = true;
    return impl_->listenOn(std::move(server), port);
}

quint16 TestRelay::port() const { return impl_->server ? impl_->server->serverPort() : 0; }

std::string TestRelay::apiBaseURL() const {
    return std::string(impl_->secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(port());
}

TestRelay::Settings& TestRelay::settings() { return impl_->settings; }

const std::vector<TestRelay::Request>& TestRelay::requests() const { return impl_->requests; }

const std::vector<TestRelay::Console>& TestRelay::consoles() const { return impl_->consoles; }

std::size_t TestRelay::openConsoles() const {
    std::size_t open = 0;
    for (const auto& console : impl_->consoles) open += console.open ? 1 : 0;
    return open;
}

void TestRelay::pingConsoles() {
    for (const auto& link : impl_->links) {
        if (link->socket) link->socket->ping("relay");
    }
}

void TestRelay::sendText(const QString& text) {
    for (const auto& link : impl_->links) {
        if (link->socket) link->socket->sendTextMessage(text);
    }
}

void TestRelay::sendBinary(const QByteArray& bytes) {
    for (const auto& link : impl_->links) {
        if (link->socket) link->socket->sendBinaryMessage(bytes);
    }
}

void TestRelay::closeConsoles(int code, const QString& reason) {
    for (const auto& link : impl_->links) {
        if (link->socket) link->socket->close(QWebSocketProtocol::CloseCode(code), reason);
        if (link->silent) {
            link->silent->write(closeFrame(code, reason));
            link->silent->disconnectFromHost();
        }
    }
}

void TestRelay::dropConsoles() {
    for (const auto& link : impl_->links) {
        if (link->socket) link->socket->abort();
        if (link->silent) link->silent->abort();
    }
}

}  // namespace vintrel
