#include "RemoteConsoleKit/Relay/WebSocketClient.h"

#include <QThread>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <deque>
#include <exception>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "RemoteConsoleKit/Relay/RelayError.h"
#include "RemoteConsoleKit/Relay/WebSocketFrames.h"
#include "VintrelCore/Utilities/Numeric.h"
#include "VintrelLive/OneShotGate.h"

namespace vintrel {

namespace ws = websocket;

namespace {

constexpr std::size_t responseHeadLimit = 16384;
constexpr qint64 readChunk = 65536;
// While this much of received messages waits unread, the socket is not read,
// so a peer that sends faster than the console reads is held back by TCP.
constexpr std::size_t queueLimit = 2 * WebSocketClient::maximumMessageSize;
// While this much of this side's own frames waits to be written, the socket
// is not read either: a peer that sends pings and never reads would
// otherwise make the pongs pile up without bound. Sends wait for their frame
// to be written, so ordinary traffic stays far below.
constexpr qint64 writeQueueLimit = qint64{WebSocketClient::maximumMessageSize};
constexpr int closingLingerMilliseconds = 5000;

// Waiters are resumed from the event loop of the thread the socket is on
// (where they wait), never inside a socket's signal.
template <class T>
void openLater(const OneShotGate<T>& gate, T value) {
    QTimer::singleShot(0, [gate, value = std::move(value)]() mutable { gate.open(std::move(value)); });
}

template <class T>
void openLater(std::optional<OneShotGate<T>>& slot, T value) {
    if (auto gate = std::exchange(slot, std::nullopt)) openLater(*gate, std::move(value));
}

// A header that would end its line early could smuggle more headers or a
// second request into the upgrade.
bool isSafeHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == ':') return false;
    }
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

struct Target {
    bool secure = false;
    QString host;
    quint16 port = 0;
    std::string hostHeader;
    std::string requestTarget;
};

std::optional<Target> targetOf(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != "ws" && scheme != "wss") return std::nullopt;
    Target target;
    target.secure = scheme == "wss";
    target.host = url.host();
    const int defaultPort = target.secure ? 443 : 80;
    target.port = static_cast<quint16>(url.port(defaultPort));
    const std::string host = url.host(QUrl::FullyEncoded).toStdString();
    target.hostHeader = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (url.port() != -1 && url.port() != defaultPort) target.hostHeader += ":" + decimalText(url.port());
    target.requestTarget = url.path(QUrl::FullyEncoded).toStdString();
    if (target.requestTarget.empty()) target.requestTarget = "/";
    if (url.hasQuery()) target.requestTarget += "?" + url.query(QUrl::FullyEncoded).toStdString();
    return target;
}

ws::MaskKey freshMask() {
    ws::MaskKey mask{};
    const quint32 bits = QRandomGenerator::system()->generate();
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return mask;
}

}  // namespace

struct WebSocketClient::State {
    enum class Phase { connecting, upgrading, open, ended };

    QTcpSocket* socket = nullptr;
    // Receiver of the socket's signals; resetting it cuts them all.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    Phase phase = Phase::connecting;
    std::string request;
    std::string expectedAccept;
    std::string responseHead;
    // The status of the upgrade's HTTP answer; 0 while there is none.
    int httpStatus = 0;
    ws::MessageReader reader{maximumMessageSize};
    std::deque<WebSocketMessage> messages;
    std::size_t queuedBytes = 0;
    // The socket itself has ended; its remaining bytes may still be unread.
    bool socketEnded = false;
    std::optional<std::string> socketFailure;
    std::optional<ws::CloseFrame> peerClose;
    std::optional<std::string> failure;
    bool closeSent = false;
    bool closedHere = false;
    // The opening wait: a null failure means the ping was answered.
    std::optional<OneShotGate<std::exception_ptr>> opening;
    std::optional<OneShotGate<bool>> readWaiter;
    std::optional<OneShotGate<bool>> writeWaiter;

    ~State() { release(); }

    void start(const Target& target) {
        socket = target.secure ? new QSslSocket : new QTcpSocket;
        socket->setReadBufferSize(4 * readChunk);
        QObject* receiver = context.get();
        if (target.secure) {
            QObject::connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, receiver, [this] { upgrade(); });
        } else {
            QObject::connect(socket, &QTcpSocket::connected, receiver, [this] { upgrade(); });
        }
        QObject::connect(socket, &QTcpSocket::readyRead, receiver, [this] { pump(); });
        const auto written = [this] {
            openLater(writeWaiter, true);
            pump();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, receiver, written);
        // Over TLS that only means the bytes were encrypted; this is when
        // they reach the network.
        if (target.secure) QObject::connect(static_cast<QSslSocket*>(socket), &QSslSocket::encryptedBytesWritten, receiver, written);
        QObject::connect(socket, &QTcpSocket::errorOccurred, receiver,
                         [this] { socketEnd(socket->errorString().toStdString()); });
        QObject::connect(socket, &QTcpSocket::disconnected, receiver, [this] { socketEnd("The connection ended."); });
        if (target.secure) {
            static_cast<QSslSocket*>(socket)->connectToHostEncrypted(target.host, target.port);
        } else {
            socket->connectToHost(target.host, target.port);
        }
    }

    void upgrade() {
        if (phase != Phase::connecting) return;
        phase = Phase::upgrading;
        socket->write(request.data(), qint64(request.size()));
        request.clear();
    }

    bool writeFrame(ws::Opcode opcode, std::span<const std::uint8_t> payload) {
        const Bytes frame = ws::encodeFrame(opcode, payload, freshMask());
        return socket->write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size())) == qint64(frame.size());
    }

    void socketEnd(const std::string& description) {
        socketEnded = true;
        if (!socketFailure) socketFailure = description;
        pump();
    }

    // Ends the socket as seen from here and tells every waiter.
    void end(const std::string& description) {
        if (phase == Phase::ended) return;
        if (!peerClose) failure = description;
        phase = Phase::ended;
        if (socket && socket->state() == QAbstractSocket::ConnectedState) socket->disconnectFromHost();
        if (opening) openLater(opening, std::make_exception_ptr(NetworkError(description)));
        openLater(readWaiter, true);
        openLater(writeWaiter, true);
    }

    // The peer has not taken what this side wrote. Once the socket has ended
    // nothing more is written, so only the rest of the reading matters.
    bool writesBackedUp() const { return !socketEnded && unwritten() >= writeQueueLimit; }

    // What the socket still holds of what was written to it: over TLS also
    // what is encrypted but not yet taken by the network, which would
    // otherwise pile up without bound behind a slow peer.
    qint64 unwritten() const {
        const auto* secure = qobject_cast<const QSslSocket*>(socket);
        return socket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
    }

    // Reads what the socket holds, as far as the queues have room.
    void pump() {
        if (!socket || closedHere) return;
        if (phase == Phase::upgrading) readHead();
        if (phase == Phase::open) {
            try {
                for (;;) {
                    while (phase == Phase::open && queuedBytes < queueLimit && !writesBackedUp()) {
                        auto event = reader.next();
                        if (!event) break;
                        handle(std::move(*event));
                    }
                    if (phase != Phase::open || queuedBytes >= queueLimit || writesBackedUp() ||
                        socket->bytesAvailable() <= 0) {
                        break;
                    }
                    const QByteArray chunk = socket->read(readChunk);
                    reader.append(std::span(reinterpret_cast<const std::uint8_t*>(chunk.data()), std::size_t(chunk.size())));
                }
            } catch (const ws::ProtocolViolation& violation) {
                if (!closeSent) {
                    writeFrame(ws::Opcode::close, ws::closePayload(violation.code(), violation.what()));
                    closeSent = true;
                }
                end(violation.what());
                return;
            }
        }
        // The end of the socket counts once everything before it was read.
        const bool drained =
            socket->bytesAvailable() <= 0 && (phase != Phase::open || (queuedBytes < queueLimit && !writesBackedUp()));
        if (socketEnded && drained && phase != Phase::ended) end(socketFailure.value_or("The connection ended."));
    }

    void readHead() {
        while (socket->bytesAvailable() > 0 && responseHead.find("\r\n\r\n") == std::string::npos &&
               responseHead.size() <= responseHeadLimit) {
            responseHead += socket->read(qint64(responseHeadLimit + 4 - responseHead.size())).toStdString();
        }
        const auto headEnd = responseHead.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            if (responseHead.size() > responseHeadLimit) end("The server's answer is not an HTTP response.");
            return;
        }
        const std::string head = responseHead.substr(0, headEnd);
        const std::string rest = responseHead.substr(headEnd + 4);
        responseHead.clear();
        const ws::UpgradeResponse response = ws::readUpgradeResponse(head, expectedAccept);
        httpStatus = response.status;
        if (response.failure) {
            end(*response.failure);
            return;
        }
        phase = Phase::open;
        reader.append(std::span(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()));
        writeFrame(ws::Opcode::ping, {});
    }

    void handle(ws::MessageReader::Event event) {
        switch (event.opcode) {
        case ws::Opcode::text:
        case ws::Opcode::binary:
            queuedBytes += event.payload.size();
            messages.push_back(event.opcode == ws::Opcode::text ? WebSocketMessage{WebSocketMessage::Kind::text, std::move(event.payload)}
                                                                : WebSocketMessage::data(std::move(event.payload)));
            openLater(readWaiter, true);
            return;
        case ws::Opcode::ping:
            writeFrame(ws::Opcode::pong, event.payload);
            return;
        case ws::Opcode::pong:
            if (opening) openLater(opening, std::exception_ptr());
            return;
        case ws::Opcode::close: {
            peerClose = ws::MessageReader::parseClose(event.payload);
            if (!closeSent) {
                const Bytes echo = peerClose->code ? ws::closePayload(*peerClose->code, {}) : Bytes();
                writeFrame(ws::Opcode::close, echo);
                closeSent = true;
            }
            end("The server closed the connection.");
            return;
        }
        case ws::Opcode::continuation:
            return;
        }
    }

    std::string endDescription() const {
        if (peerClose) return "The server closed the connection.";
        return failure.value_or("The connection ended.");
    }

    // Lets go of the socket: what was written still goes out, then it closes;
    // it is never deleted inside one of its own signals.
    void release() {
        context.reset();
        QTcpSocket* s = std::exchange(socket, nullptr);
        if (!s) return;
        if (s->state() == QAbstractSocket::ConnectedState || s->state() == QAbstractSocket::ClosingState) {
            QObject::connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
            QTimer::singleShot(closingLingerMilliseconds, s, [s] {
                s->abort();
                s->deleteLater();
            });
            s->disconnectFromHost();
        } else {
            s->abort();
            s->deleteLater();
        }
    }
};

WebSocketClient::WebSocketClient(std::shared_ptr<State> state) : state_(std::move(state)) {}

WebSocketClient::~WebSocketClient() { close(); }

QCoro::Task<std::unique_ptr<WebSocketClient>> WebSocketClient::connect(PublicIdentity mac, RelayAccess access,
                                                                       bool tunnel, double timeout, Clock& clock) {
    const auto url = access.url(mac, tunnel);
    if (!url) throw RelayError::unavailable("bad address");
    co_return co_await connect(*url, access.headers(), timeout, clock);
}

QCoro::Task<std::unique_ptr<WebSocketClient>> WebSocketClient::connect(std::string url, Headers headers,
                                                                       double timeout, Clock& clock) {
    const auto target = targetOf(url);
    if (!target) throw RelayError::unavailable("unsupported URL");
    for (const auto& [name, value] : headers) {
        if (!isSafeHeader(name, value)) throw RelayError::unavailable("a request header is not valid");
    }

    auto state = std::make_shared<State>();
    Bytes key(16);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    const std::string keyText = base64::encode(key);
    state->expectedAccept = ws::acceptKey(keyText);
    std::string& request = state->request;
    request = "GET " + target->requestTarget + " HTTP/1.1\r\nHost: " + target->hostHeader +
              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + keyText +
              "\r\nSec-WebSocket-Version: 13\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    request += "\r\n";

    OneShotGate<std::exception_ptr> opened;
    state->opening = opened;
    auto timer = clock.schedule(timeout, [opened] { opened.open(std::make_exception_ptr(ConnectionError::timedOut())); });
    state->start(*target);
    const std::exception_ptr failure = co_await opened;
    timer->cancel();
    state->opening.reset();
    if (!failure) co_return std::unique_ptr<WebSocketClient>(new WebSocketClient(std::move(state)));

    const int status = state->httpStatus;
    if (state->phase == State::Phase::open && !state->closeSent) {
        state->writeFrame(ws::Opcode::close, ws::closePayload(ws::closeCode::normal, {}));
        state->closeSent = true;
    }
    state->closedHere = true;
    state->release();
    if (status != 0 && status != 101) throw RelayError::from(status);
    try {
        std::rethrow_exception(failure);
    } catch (const ConnectionError&) {
        throw;
    } catch (const std::exception& error) {
        throw RelayError::unavailable(error.what());
    }
}

QCoro::Task<> WebSocketClient::send(WebSocketMessage message) {
    const auto state = state_;
    if (state->closedHere) throw ConnectionError::closed();
    if (state->phase != State::Phase::open) throw NetworkError(state->endDescription());
    const auto opcode = message.kind == WebSocketMessage::Kind::text ? ws::Opcode::text : ws::Opcode::binary;
    if (!state->writeFrame(opcode, message.bytes)) throw NetworkError(state->socket->errorString().toStdString());
    while (state->socket && state->unwritten() > 0) {
        OneShotGate<bool> written;
        state->writeWaiter = written;
        co_await written;
        if (state->closedHere) throw ConnectionError::closed();
        if (state->phase != State::Phase::open) throw NetworkError(state->endDescription());
    }
}

QCoro::Task<std::optional<WebSocketMessage>> WebSocketClient::receive() {
    const auto state = state_;
    for (;;) {
        if (state->closedHere) co_return std::nullopt;
        if (!state->messages.empty()) {
            WebSocketMessage message = std::move(state->messages.front());
            state->messages.pop_front();
            state->queuedBytes -= message.bytes.size();
            state->pump();
            co_return message;
        }
        if (state->phase == State::Phase::ended) co_return std::nullopt;
        OneShotGate<bool> arrived;
        state->readWaiter = arrived;
        co_await arrived;
    }
}

void WebSocketClient::close() {
    const auto& state = state_;
    if (state->closedHere) return;
    state->closedHere = true;
    if (state->phase == State::Phase::open && !state->closeSent && state->socket) {
        state->writeFrame(ws::Opcode::close, ws::closePayload(ws::closeCode::normal, {}));
        state->closeSent = true;
    }
    state->release();
    openLater(state->readWaiter, true);
    openLater(state->writeWaiter, true);
}

bool WebSocketClient::moveToThread(QThread* thread) {
    State& state = *state_;
    if (state.closedHere || state.phase != State::Phase::open || !state.socket || state.readWaiter || state.writeWaiter) {
        return false;
    }
    // The socket's own notifiers and timers go with it; its signals reach
    // the context on the new thread.
    state.socket->moveToThread(thread);
    state.context->moveToThread(thread);
    return true;
}

std::optional<WebSocketClose> WebSocketClient::closedWith() const {
    const auto& state = *state_;
    if (state.peerClose) return WebSocketClose{state.peerClose->code.value_or(ws::closeCode::noStatus), state.peerClose->reason};
    if (state.phase == State::Phase::ended && state.failure) return WebSocketClose{ws::closeCode::abnormal, *state.failure};
    return std::nullopt;
}

}  // namespace vintrel
