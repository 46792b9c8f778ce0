/*
 * Runs the service on a loopback port: it buffers a connection's bytes until a request is whole,
 * has State::answer() decide the reply, logs the request and writes the response. serve() is
 * driven by readyRead and starts over from a peek each time, so the socket's own buffer holds an
 * unfinished request. A request answered with 101 goes to the WebSocket server instead, and the
 * State constructor then files the socket under its workspace for notify() and closeLive().
 * listen() has to run before refuseConnections(), which uses the server it creates.
 */
#include "account/TestAccountService.h"

#include <QTimer>
#include <QUrl>

#include "account/AccountServiceState.h"
#include "HttpHead.h"

namespace vintrel {

namespace {

constexpr qsizetype serviceHeadLimit = 16384;
constexpr qsizetype serviceBodyLimit = 1 << 20;

using peerHttp::lowercased;

std::optional<TestAccountService::Request> parseRequestHead(const QByteArray& bytes) {
    auto head = peerHttp::parseHead(bytes);
    if (!head) return std::nullopt;
    TestAccountService::Request request;
    request.method = std::move(head->method);
    request.target = std::move(head->target);
    request.path = std::move(head->path);
    request.query = std::move(head->query);
    request.headers = std::move(head->headers);
    return request;
}

// The path's segments, percent-decoded one by one, so that an encoded "/"
// stays inside its segment.
std::vector<std::string> decodedSegments(const std::string& path) {
    std::vector<std::string> segments = TestAccountService::State::segmentsOf(path);
    for (auto& segment : segments) {
        segment = QByteArray::fromPercentEncoding(QByteArray::fromStdString(segment)).toStdString();
    }
    return segments;
}

QByteArray responseBytes(const TestAccountService::State::Reply& reply) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + peerHttp::reasonPhrase(reply.status) + "\r\n";
    // The name must be spelled exactly "Content-Type" to suppress the default, as the map compares
    // case.
    if (!reply.body.empty() && !reply.headers.contains("Content-Type")) out += "Content-Type: application/json\r\n";
    for (const auto& [name, value] : reply.headers) {
        out += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(qsizetype(reply.body.size())) + "\r\n\r\n";
    return out + QByteArray::fromStdString(reply.body);
}

}  // namespace

// ---- The HTTP side: one request at a time per connection ----

namespace {

// The lambda in listen() keeps this object alive; the socket and timer lambdas hold only a bare
// pointer to it.
struct HttpSide {
    TestAccountService::State& state;

    void adopt(QTcpSocket* socket) {
        socket->setParent(&state.context);
        // With context as receiver, this handler can be disconnected on its own, leaving the
        // deleteLater connection in place.
        QObject::connect(socket, &QTcpSocket::readyRead, &state.context, [this, socket] { serve(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before the connect above may raise no new readyRead, so they are looked
        // at now.
        serve(socket);
    }

    void finish(QTcpSocket* socket, int status) {
        // Detached first so that later bytes can't start another request. disconnectFromHost()
        // still lets the written response go out, whose body says bad_request whatever the status.
        QObject::disconnect(socket, nullptr, &state.context, nullptr);
        socket->readAll();
        socket->write(responseBytes({status, R"({"error":"bad_request"})", {{"Connection", "close"}}}));
        socket->disconnectFromHost();
    }

    void serve(QTcpSocket* socket) {
        // busy marks a delayed reply under way; later requests wait in the buffer, which keeps
        // replies in request order.
        if (socket->property("busy").toBool()) return;
        // Peeking leaves the bytes in place for an incomplete request and for the WebSocket
        // server, which must read the handshake itself.
        const QByteArray seen = socket->peek(socket->bytesAvailable());
        const qsizetype end = seen.indexOf("\r\n\r\n");
        if (end < 0) {
            if (seen.size() > serviceHeadLimit) finish(socket, 431);
            return;
        }
        auto request = parseRequestHead(seen.left(end));
        if (!request || request->headers.contains("transfer-encoding")) return finish(socket, 400);
        qsizetype bodyLength = 0;
        if (const auto length = request->headers.find("content-length"); length != request->headers.end()) {
            bool valid = false;
            bodyLength = QByteArray::fromStdString(length->second).toLongLong(&valid);
            if (!valid || bodyLength < 0) return finish(socket, 400);
        }
        // Checked before waiting for the body, so an oversized one is refused on its head alone;
        // exactly 1048576 bytes still pass.
        if (bodyLength > serviceBodyLimit) return finish(socket, 413);
        // The 4 is the blank line that ends the head: with end at 100 and a 20-byte body, 124
        // bytes must be there.
        if (seen.size() < end + 4 + bodyLength) return;

        std::vector<std::string> segments = decodedSegments(request->path);
        const auto upgradeHeader = request->headers.find("upgrade");
        const bool wantsUpgrade = upgradeHeader != request->headers.end() && lowercased(upgradeHeader->second) == "websocket";
        if (wantsUpgrade) {
            bool upgrade = false;
            TestAccountService::State::Reply reply = state.answer(*request, segments, upgrade);
            if (upgrade) {
                request->status = 101;
                state.log.push_back(*request);
                // Without this, serve() would read WebSocket frames as HTTP.
                QObject::disconnect(socket, nullptr, &state.context, nullptr);
                state.webSockets.handleConnection(socket);
                return;
            }
            request->status = reply.status;
            state.log.push_back(*request);
            // The client gets the route's status, but finish() replaces its body and headers.
            return finish(socket, reply.status);
        }

        // Takes exactly one request, so a pipelined next one stays buffered.
        socket->read(end + 4);
        request->body = socket->read(bodyLength).toStdString();
        bool upgrade = false;
        TestAccountService::State::Reply reply = state.answer(*request, segments, upgrade);
        request->status = reply.status;
        // Logged before the response is written, so a client that has its reply finds the request
        // in requests().
        state.log.push_back(*request);
        int delay = 0;
        if (const auto fault = state.faults.find(request->route); fault != state.faults.end()) {
            delay = fault->second.delayMilliseconds;
        }
        // Built now, so a delay holds back only the sending: the handler has run and later state
        // changes don't show.
        const QByteArray bytes = responseBytes(reply);
        if (delay <= 0) {
            socket->write(bytes);
            // Bytes already buffered may raise no further readyRead, so a waiting request is
            // started from here.
            if (socket->bytesAvailable() > 0) serve(socket);
            return;
        }
        socket->setProperty("busy", true);
        // The client may disconnect during the delay and the socket be deleted; the pointer is
        // then null.
        QPointer<QTcpSocket> guarded = socket;
        QTimer::singleShot(delay, &state.context, [this, guarded, bytes] {
            if (!guarded) return;
            guarded->setProperty("busy", false);
            guarded->write(bytes);
            if (guarded->bytesAvailable() > 0) serve(guarded);
        });
    }
};

}  // namespace

TestAccountService::TestAccountService() : state_(std::make_unique<State>()) {}
TestAccountService::~TestAccountService() = default;

bool TestAccountService::listen(quint16 port) {
    state_->server = std::make_unique<QTcpServer>();
    auto http = std::make_shared<HttpSide>(HttpSide{*state_});
    QTcpServer* server = state_->server.get();
    QObject::connect(server, &QTcpServer::newConnection, &state_->context, [server, http] {
        while (server->hasPendingConnections()) http->adopt(server->nextPendingConnection());
    });
    if (!server->listen(QHostAddress::LocalHost, port)) return false;
    // Port 0 lets the system choose, so the real port is read back for baseURL() and for reopening
    // in refuseConnections().
    state_->port = server->serverPort();
    return true;
}

quint16 TestAccountService::port() const { return state_->port; }

std::string TestAccountService::baseURL() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

void TestAccountService::refuseConnections(bool refusing) {
    if (refusing) {
        state_->server->close();
        // Kept-alive connections would still carry requests.
        for (QTcpSocket* socket : state_->context.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
            socket->abort();
        }
    } else if (!state_->server->isListening()) {
        state_->server->listen(QHostAddress::LocalHost, state_->port);
    }
}

void TestAccountService::setFault(const std::string& route, Fault fault) { state_->faults[route] = std::move(fault); }
void TestAccountService::clearFaults() { state_->faults.clear(); }
// The reference follows the log: later requests add to it and clearRequests() empties it.
const std::vector<TestAccountService::Request>& TestAccountService::requests() const { return state_->log; }
void TestAccountService::clearRequests() { state_->log.clear(); }

// ---- Live updates ----

std::size_t TestAccountService::liveSockets() const {
    std::size_t open = 0;
    for (const auto& [socket, workspace] : state_->live) {
        // Entries can outlive their sockets, so a deleted one shows as null and a closing one by
        // its state.
        if (socket && socket->state() == QAbstractSocket::ConnectedState) ++open;
    }
    return open;
}

std::vector<std::string> TestAccountService::liveMessages() const { return state_->liveMessages; }

void TestAccountService::sendLiveEvent(const std::string& workspaceID, const std::string& type,
                                       const std::optional<std::string>& deviceID) {
    state_->notify(workspaceID, type, deviceID);
}

void TestAccountService::closeLive(int code, const std::string& reason) {
    for (const auto& [socket, workspace] : state_->live) {
        if (socket) socket->close(QWebSocketProtocol::CloseCode(code), QString::fromStdString(reason));
    }
}

void TestAccountService::State::notify(const std::string& workspaceID, const std::string& type,
                                       const std::optional<std::string>& deviceID) {
    // deviceId is left out when none is given, so an event may be just {"type":"joins"}.
    Json event{{"type", type}};
    if (deviceID) event["deviceId"] = *deviceID;
    const QString text = QString::fromStdString(event.dump());
    for (const auto& [socket, workspace] : live) {
        if (socket && workspace == workspaceID) socket->sendTextMessage(text);
    }
}

std::vector<std::string> TestAccountService::State::segmentsOf(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 1;
    // The <= lets a trailing slash yield an empty last segment: "/a/" gives "a", then start is 3,
    // equal to the size, and "" follows. "/" gives one empty segment, an empty path none.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        segments.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return segments;
}

TestAccountService::State::State() {
    addRoutes();
    QObject::connect(&webSockets, &QWebSocketServer::newConnection, &context, [this] {
        while (webSockets.hasPendingConnections()) {
            QWebSocket* socket = webSockets.nextPendingConnection();
            socket->setParent(&context);
            // The path is /v1/workspaces/<id>/live, checked before the upgrade.
            const auto segments = decodedSegments(socket->requestUrl().path(QUrl::FullyEncoded).toStdString());
            // "/v1/workspaces/ws-2/live" splits into "v1", "workspaces", "ws-2" and "live", so
            // index 2 is the id that notify() compares.
            live.emplace_back(socket, segments.size() > 2 ? segments[2] : std::string());
            QObject::connect(socket, &QWebSocket::textMessageReceived, &context,
                             [this](const QString& text) { liveMessages.push_back(text.toStdString()); });
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

}  // namespace vintrel
