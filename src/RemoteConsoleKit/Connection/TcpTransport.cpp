#include "RemoteConsoleKit/Connection/TcpTransport.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "RemoteConsoleKit/Connection/ConnectionError.h"
#include "VintrelLive/OneShotGate.h"

namespace vintrel {

namespace {

// send() returns once no more than this is waiting in the transport's own
// queue beyond what the kernel took, so a fast producer is paced by the peer
// instead of filling memory.
constexpr std::size_t writeHighWater = 512 * 1024;
constexpr int lingerMilliseconds = 5000;
// The most one receive() hands out, so that a busy stream costs few system
// calls and coroutine steps per byte. The chunk is sized to what has arrived.
constexpr std::size_t receiveLimit = 256 * 1024;
// Buffers written with one system call.
constexpr std::size_t writeBatch = 16;

std::string systemErrorText(int error) { return qt_error_string(error).toStdString(); }

// The peer closing or resetting the connection is the end of the stream, not
// a failure.
bool isPeerEnd(int error) { return error == ECONNRESET || error == EPIPE || error == ESHUTDOWN; }

// Writes as much of `queue` as the kernel takes now, `sentOfFront` bytes of
// its first buffer being out already, and drops what went out. Returns how
// many bytes went out and the error that stopped it (0 when the queue is
// empty or the kernel's buffer is full).
struct Drained {
    std::size_t written = 0;
    int error = 0;
};
Drained drain(int fd, std::deque<Bytes>& queue, std::size_t& sentOfFront) {
    Drained drained;
    while (!queue.empty()) {
        std::array<iovec, writeBatch> pieces{};
        std::size_t count = 0;
        for (auto it = queue.begin(); it != queue.end() && count < writeBatch; ++it, ++count) {
            const std::size_t skip = count == 0 ? sentOfFront : 0;
            pieces[count] = iovec{it->data() + skip, it->size() - skip};
        }
        msghdr message{};
        message.msg_iov = pieces.data();
        message.msg_iovlen = count;
        const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) drained.error = errno;
            break;
        }
        drained.written += static_cast<std::size_t>(n);
        for (std::size_t left = static_cast<std::size_t>(n); left > 0;) {
            const std::size_t ofFront = queue.front().size() - sentOfFront;
            if (left < ofFront) {
                sentOfFront += left;
                break;
            }
            left -= ofFront;
            queue.pop_front();
            sentOfFront = 0;
        }
    }
    return drained;
}

// Notifiers are retired rather than deleted: closing often happens inside
// one of their own signals.
struct RetireLater {
    void operator()(QSocketNotifier* notifier) const {
        notifier->setEnabled(false);
        QObject::disconnect(notifier, nullptr, nullptr, nullptr);
        notifier->deleteLater();
    }
};
using Notifier = std::unique_ptr<QSocketNotifier, RetireLater>;

// Keeps writing what was taken before an orderly close, then closes the
// descriptor; a peer that never reads gets the descriptor closed under it
// after a while. Deletes itself.
class Linger final : public QObject {
public:
    Linger(int fd, std::deque<Bytes> queue, std::size_t offset)
        : fd_(fd), queue_(std::move(queue)), offset_(offset), notifier_(fd, QSocketNotifier::Write, this) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { writeSome(); });
        QTimer::singleShot(lingerMilliseconds, this, [this] { finish(); });
    }
    ~Linger() override {
        notifier_.setEnabled(false);
        ::close(fd_);
    }

private:
    void writeSome() {
        const Drained drained = drain(fd_, queue_, offset_);
        if (!queue_.empty() && drained.error == 0) return;
        finish();
    }
    void finish() {
        notifier_.setEnabled(false);
        deleteLater();
    }

    int fd_;
    std::deque<Bytes> queue_;
    std::size_t offset_;
    QSocketNotifier notifier_;
};

}  // namespace

// The socket's descriptor is driven directly: received bytes go straight from
// the kernel into the chunk handed out, and sent bytes go straight to the
// kernel, queued here only while its buffer is full. Every byte is copied
// once on the way in and once on the way out.
struct TcpTransport::State : std::enable_shared_from_this<State> {
    int fd = -1;
    Notifier readable;
    Notifier writable;
    // Bytes the socket object had already read when the transport took it over.
    Bytes early;
    // Taken by send() but not yet by the kernel, oldest first; `sentOfFront`
    // bytes of the first are already out.
    std::deque<Bytes> queue;
    std::size_t sentOfFront = 0;
    std::size_t queued = 0;
    bool closed = false;  // by this side
    bool ended = false;   // by the peer
    bool sendingFinished = false;
    // The last read found fewer bytes than it had room for, so the kernel had
    // nothing more then: the next read waits for the socket to be readable
    // instead of asking for nothing. On a request connection that is one
    // system call less per reply; the event loop's poll says when more came.
    bool drained = false;
    std::optional<std::string> failure;
    std::optional<OneShotGate<bool>> readWaiter;
    std::optional<OneShotGate<bool>> writeWaiter;

    ~State() {
        if (fd >= 0) ::close(fd);
    }

    void wakeReader() {
        if (auto gate = std::exchange(readWaiter, std::nullopt)) gate->open(true);
    }
    void wakeWriter() {
        if (auto gate = std::exchange(writeWaiter, std::nullopt)) gate->open(true);
    }
    void wakeBoth() {
        // Both waiters are taken first: the one resumed first may release
        // the last reference to this state.
        auto reader = std::exchange(readWaiter, std::nullopt);
        auto writer = std::exchange(writeWaiter, std::nullopt);
        if (reader) reader->open(true);
        if (writer) writer->open(true);
    }

    void adopt(int descriptor) {
        fd = descriptor;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        readable.reset(new QSocketNotifier(fd, QSocketNotifier::Read));
        readable->setEnabled(false);
        // The read notifier stays on while a reader keeps coming back, since
        // each switch is a change to the event loop's poll set; it goes off
        // only when bytes wait and nobody reads them, so that the loop does not
        // spin on them.
        QObject::connect(readable.get(), &QSocketNotifier::activated, readable.get(), [this] {
            drained = false;
            if (readWaiter) {
                wakeReader();
            } else {
                readable->setEnabled(false);
            }
        });
        writable.reset(new QSocketNotifier(fd, QSocketNotifier::Write));
        writable->setEnabled(false);
        QObject::connect(writable.get(), &QSocketNotifier::activated, writable.get(), [this] {
            // A waiter resumed on a failure may let go of the transport.
            const auto keep = shared_from_this();
            writeQueued();
            // Resuming the writer may end in close(), which clears the notifier.
            if (writable && queue.empty()) writable->setEnabled(false);
            wakeWriter();
        });
    }

    // The peer ended the stream: like its reading side, this side's sending
    // ends, once what was taken has gone out.
    void peerEnded() {
        if (ended) return;
        ended = true;
        if (queue.empty() && fd >= 0) ::shutdown(fd, SHUT_WR);
    }

    void failed(int error) {
        if (isPeerEnd(error)) {
            peerEnded();
        } else if (!failure) {
            failure = systemErrorText(error);
        }
        // Nothing queued can go out any more.
        queue.clear();
        queued = 0;
        sentOfFront = 0;
    }

    // Writes as much of the queue as the kernel takes now.
    void writeQueued() {
        if (fd < 0) return;
        const Drained drained = drain(fd, queue, sentOfFront);
        queued -= drained.written;
        if (drained.error != 0) {
            failed(drained.error);
            wakeBoth();
            return;
        }
        if (queue.empty() && ended) ::shutdown(fd, SHUT_WR);
    }

    // Takes `bytes`: straight to the kernel when nothing waits before them,
    // the rest (or all) into the queue.
    void take(Bytes bytes) {
        queued += bytes.size();
        queue.push_back(std::move(bytes));
        if (queue.size() == 1) {
            const Drained drained = drain(fd, queue, sentOfFront);
            queued -= drained.written;
            if (drained.error != 0) {
                failed(drained.error);
                return;
            }
        }
        if (!queue.empty()) writable->setEnabled(true);
    }

    // Stops listening to the descriptor and lets waiters find out on the next
    // turn of the event loop, so that closing never resumes a caller inside the
    // close() call that a caller of it may still be in the middle of.
    void shutDown(bool reset) {
        if (closed) return;
        closed = true;
        readable.reset();
        writable.reset();
        if (fd >= 0) {
            if (reset || queue.empty() || failure) {
                ::close(fd);
            } else {
                // Bytes already taken by send() still go out before the end.
                new Linger(fd, std::move(queue), sentOfFront);
            }
            fd = -1;
        }
        queue.clear();
        queued = 0;
        auto pending = std::make_pair(std::exchange(readWaiter, std::nullopt), std::exchange(writeWaiter, std::nullopt));
        if (pending.first || pending.second) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [pending] {
                    if (pending.first) pending.first->open(true);
                    if (pending.second) pending.second->open(true);
                },
                Qt::QueuedConnection);
        }
    }
};

TcpTransport::TcpTransport(QTcpSocket* socket) : state_(std::make_shared<State>()) {
    socket->setParent(nullptr);
    const QByteArray early = socket->readAll();
    state_->early.assign(early.begin(), early.end());
    const qintptr descriptor = socket->socketDescriptor();
    const int fd = socket->state() == QAbstractSocket::ConnectedState && descriptor >= 0
                       ? ::fcntl(static_cast<int>(descriptor), F_DUPFD_CLOEXEC, 0)
                       : -1;
    // The socket object closes its own descriptor; the connection lives on in
    // the duplicate. Qt never shuts a socket down, so this ends nothing.
    socket->abort();
    socket->deleteLater();
    if (fd >= 0) {
        state_->adopt(fd);
    } else {
        state_->ended = true;
    }
}

TcpTransport::~TcpTransport() { state_->shutDown(false); }

QCoro::Task<std::unique_ptr<TcpTransport>> TcpTransport::connect(QString host, std::uint16_t port, Clock& clock,
                                                                 double timeout) {
    auto* socket = new QTcpSocket;
    // 0: connected, 1: failed, 2: timed out
    OneShotGate<int> outcome;
    QObject context;
    QObject::connect(socket, &QTcpSocket::connected, &context, [outcome] { outcome.open(0); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, &context, [outcome] { outcome.open(1); });
    auto timer = clock.schedule(timeout, [outcome] { outcome.open(2); });
    socket->connectToHost(host, port);
    const int result = co_await outcome;
    timer->cancel();
    QObject::disconnect(socket, nullptr, &context, nullptr);
    if (result != 0) {
        const std::string description = socket->errorString().toStdString();
        socket->abort();
        socket->deleteLater();
        if (result == 2) throw ConnectionError::timedOut();
        throw NetworkError(description);
    }
    co_return std::make_unique<TcpTransport>(socket);
}

QCoro::Task<> TcpTransport::send(Bytes bytes) {
    auto state = state_;
    if (state->closed) throw ConnectionError::closed();
    if (state->failure) throw NetworkError(*state->failure);
    if (state->ended || state->fd < 0 || state->sendingFinished) throw ConnectionError::closed();
    if (!bytes.empty()) state->take(std::move(bytes));
    while (true) {
        if (state->closed) throw ConnectionError::closed();
        if (state->failure) throw NetworkError(*state->failure);
        if (state->ended) throw ConnectionError::closed();
        if (state->queued <= writeHighWater) co_return;
        OneShotGate<bool> gate;
        state->writeWaiter = gate;
        co_await gate;
    }
}

// What one read from the socket found.
enum class TcpTransport::ReadOutcome { bytes, nothingYet, end };

TcpTransport::ReadOutcome TcpTransport::readSome(State& state, std::span<std::uint8_t> into, std::size_t& count) {
    count = 0;
    if (state.closed) return ReadOutcome::end;
    if (!state.early.empty()) {
        count = std::min(into.size(), state.early.size());
        std::copy_n(state.early.begin(), count, into.begin());
        state.early.erase(state.early.begin(), state.early.begin() + static_cast<std::ptrdiff_t>(count));
        return ReadOutcome::bytes;
    }
    if (state.fd >= 0 && !state.failure) {
        while (true) {
            const ssize_t n = ::recv(state.fd, into.data(), into.size(), 0);
            if (n > 0) {
                count = static_cast<std::size_t>(n);
                state.drained = count < into.size();
                return ReadOutcome::bytes;
            }
            if (n == 0) {
                state.peerEnded();
                state.wakeWriter();
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                state.failed(errno);
                state.wakeWriter();
            }
            break;
        }
    }
    if (state.failure) throw NetworkError(*state.failure);
    if (state.ended || state.fd < 0) return ReadOutcome::end;
    return ReadOutcome::nothingYet;
}

QCoro::Task<std::optional<Bytes>> TcpTransport::receive() {
    auto state = state_;
    while (true) {
        if (mustWait(*state)) {
            co_await readable(state);
            continue;
        }
        // The chunk is sized to what has arrived, so that no more memory is
        // taken and cleared than is handed out.
        int available = 0;
        if (state->fd < 0 || ::ioctl(state->fd, FIONREAD, &available) != 0) available = 0;
        std::array<std::uint8_t, 4096> small;
        Bytes chunk(available > 0 ? std::min(static_cast<std::size_t>(available), receiveLimit) : 0);
        const std::span<std::uint8_t> into = chunk.empty() ? std::span<std::uint8_t>(small) : std::span<std::uint8_t>(chunk);
        std::size_t count = 0;
        switch (readSome(*state, into, count)) {
            case ReadOutcome::bytes:
                if (chunk.empty()) co_return Bytes(small.begin(), small.begin() + static_cast<std::ptrdiff_t>(count));
                chunk.resize(count);
                co_return chunk;
            case ReadOutcome::end:
                co_return std::nullopt;
            case ReadOutcome::nothingYet:
                break;
        }
        co_await readable(state);
    }
}

QCoro::Task<std::optional<std::size_t>> TcpTransport::receiveInto(std::span<std::uint8_t> space) {
    auto state = state_;
    while (true) {
        if (mustWait(*state)) {
            co_await readable(state);
            continue;
        }
        std::size_t count = 0;
        switch (readSome(*state, space, count)) {
            case ReadOutcome::bytes:
                co_return count;
            case ReadOutcome::end:
                co_return std::nullopt;
            case ReadOutcome::nothingYet:
                break;
        }
        co_await readable(state);
    }
}

bool TcpTransport::mustWait(const State& state) {
    return state.drained && state.early.empty() && !state.closed && !state.failure && !state.ended && state.fd >= 0;
}

QCoro::Task<> TcpTransport::readable(std::shared_ptr<State> state) {
    OneShotGate<bool> gate;
    state->readWaiter = gate;
    if (!state->readable->isEnabled()) state->readable->setEnabled(true);
    co_await gate;
}

QCoro::Task<> TcpTransport::finishSending() {
    auto state = state_;
    while (true) {
        if (state->closed || state->failure || state->ended || state->fd < 0) co_return;
        if (state->queue.empty()) break;
        OneShotGate<bool> gate;
        state->writeWaiter = gate;
        co_await gate;
    }
    state->sendingFinished = true;
    ::shutdown(state->fd, SHUT_WR);
}

std::optional<ReleasedSocket> TcpTransport::releaseSocket() {
    State& state = *state_;
    if (state.closed || state.failure || state.ended || state.sendingFinished || state.fd < 0 || !state.queue.empty() ||
        state.readWaiter || state.writeWaiter) {
        return std::nullopt;
    }
    ReleasedSocket released{std::exchange(state.fd, -1), std::exchange(state.early, {})};
    state.closed = true;
    state.readable.reset();
    state.writable.reset();
    return released;
}

void TcpTransport::close() { state_->shutDown(false); }

void TcpTransport::abort() { state_->shutDown(true); }

std::uint16_t TcpTransport::localPort() const {
    if (state_->closed || state_->fd < 0) return 0;
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getsockname(state_->fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

}  // namespace vintrel
