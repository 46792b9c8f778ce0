#include "VintrelRemote/App/Sessions/LoopbackListener.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "VintrelLive/OneShotGate.h"

namespace vintrel {

namespace {

constexpr int backlog = 128;

// How often a port the system chose is chosen again when ::1 has it taken.
constexpr int portChoices = 5;

[[noreturn]] void failWith(int error) { throw std::system_error(error, std::generic_category()); }

// Listening descriptors, closed on the way out unless released.
class Descriptors {
public:
    Descriptors() = default;
    ~Descriptors() {
        for (const int descriptor : descriptors_) ::close(descriptor);
    }
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;

    void add(int descriptor) { descriptors_.push_back(descriptor); }
    int first() const { return descriptors_.front(); }
    std::vector<int> release() { return std::exchange(descriptors_, {}); }

private:
    std::vector<int> descriptors_;
};

int boundPort(int descriptor) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &length) != 0) failWith(errno);
    return ntohs(bound.sin_port);
}

// A notifier that may be let go of inside its own signal.
struct DeleteLater {
    void operator()(QSocketNotifier* notifier) const {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
};
using SocketNotifier = std::unique_ptr<QSocketNotifier, DeleteLater>;

}  // namespace

// ---- LoopbackSocket

LoopbackSocket::LoopbackSocket(int descriptor) : descriptor_(descriptor) {}

LoopbackSocket::~LoopbackSocket() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void LoopbackSocket::shutdown() { ::shutdown(descriptor_, SHUT_RDWR); }

void LoopbackSocket::reset() {
    failed_ = true;
    // Dissolving the association of a connected TCP socket sends a reset,
    // and does so without closing the descriptor under a pending read.
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    ::connect(descriptor_, &unspecified, sizeof unspecified);
    ::shutdown(descriptor_, SHUT_RDWR);
}

QCoro::Task<> LoopbackSocket::wait(bool readable) {
    OneShotGate<bool> ready;
    SocketNotifier notifier(new QSocketNotifier(static_cast<qintptr>(descriptor_),
                                          readable ? QSocketNotifier::Read : QSocketNotifier::Write));
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [ready, raw = notifier.get()] {
        raw->setEnabled(false);
        ready.open(true);
    });
    co_await ready;
}

QCoro::Task<std::optional<Bytes>> LoopbackSocket::read() {
    const auto self = shared_from_this();
    Bytes buffer(readSize);
    for (;;) {
        const ssize_t count = ::recv(descriptor_, buffer.data(), buffer.size(), 0);
        if (count > 0) {
            buffer.resize(static_cast<std::size_t>(count));
            co_return buffer;
        }
        if (count == 0) co_return std::nullopt;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            failed_ = true;
            co_return std::nullopt;
        }
        co_await wait(true);
    }
}

QCoro::Task<bool> LoopbackSocket::write(Bytes data) {
    const auto self = shared_from_this();
    std::size_t offset = 0;
    while (offset < data.size()) {
        // MSG_NOSIGNAL: a reset peer fails the send instead of raising SIGPIPE.
        const ssize_t count = ::send(descriptor_, data.data() + offset, data.size() - offset, MSG_NOSIGNAL);
        if (count > 0) {
            offset += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            co_await wait(false);
            continue;
        }
        failed_ = true;
        co_return false;
    }
    co_return true;
}

// ---- LoopbackListener

struct LoopbackListener::Source {
    int descriptor = -1;
    SocketNotifier notifier;
};

int LoopbackListener::bind(bool ipv6, int port) {
    const int descriptor = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0) failWith(errno);
    int result = 0;
    const int on = 1;
    // Connections a closed tunnel carried wait out TIME_WAIT on its port; a
    // tunnel opened again on that port must not be refused for them. Another
    // listener on the port is still refused.
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (ipv6) {
        ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        result = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        result = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    if (result == 0) result = ::listen(descriptor, backlog);
    if (result == 0) {
        const int flags = ::fcntl(descriptor, F_GETFL);
        result = flags < 0 ? -1 : ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    }
    if (result != 0) {
        const int error = errno;
        ::close(descriptor);
        failWith(error);
    }
    return descriptor;
}

std::optional<int> LoopbackListener::bindIPv6(int port) {
    try {
        return bind(true, port);
    } catch (const std::system_error& error) {
        // No IPv6 on this computer, or none on its loopback.
        const int code = error.code().value();
        if (code == EAFNOSUPPORT || code == EADDRNOTAVAIL) return std::nullopt;
        throw;
    }
}

LoopbackListener::LoopbackListener(int port, AcceptHandler accept) : accept_(std::move(accept)) {
    if (port < 0 || port > 65535) failWith(EINVAL);
    for (const int descriptor : bindBoth(port)) {
        auto source = std::make_unique<Source>();
        source->descriptor = descriptor;
        source->notifier.reset(new QSocketNotifier(static_cast<qintptr>(descriptor), QSocketNotifier::Read));
        QObject::connect(source->notifier.get(), &QSocketNotifier::activated, source->notifier.get(),
                         [this, descriptor] { acceptPending(descriptor); });
        sources_.push_back(std::move(source));
    }
}

std::vector<int> LoopbackListener::bindBoth(int port) {
    // Ports the system chose that were taken on ::1 stay bound on 127.0.0.1
    // until a free one is found, so that it chooses another each time.
    Descriptors rejected;
    for (int choice = 1;; ++choice) {
        Descriptors bound;
        bound.add(bind(false, port));
        try {
            port_ = boundPort(bound.first());
            // Clients that try ::1 first would reach whoever holds the port
            // there: a port taken on ::1 is a taken port.
            if (const auto ipv6 = bindIPv6(port_)) bound.add(*ipv6);
            return bound.release();
        } catch (const std::system_error& error) {
            if (port != 0 || error.code().value() != EADDRINUSE || choice == portChoices) throw;
        }
        rejected.add(bound.release().front());
    }
}

LoopbackListener::~LoopbackListener() {
    *alive_ = false;
    cancel();
}

void LoopbackListener::cancel() {
    for (auto& source : sources_) {
        if (!source->notifier) continue;
        source->notifier.reset();
        ::close(source->descriptor);
    }
}

void LoopbackListener::acceptPending(int listening) {
    const auto alive = alive_;
    for (;;) {
        const int descriptor = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) return;
        const int on = 1;
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        accept_(std::make_shared<LoopbackSocket>(descriptor));
        // The handler may have cancelled or released this listener.
        if (!*alive) return;
        bool stillListening = false;
        for (const auto& source : sources_) stillListening |= source->descriptor == listening && source->notifier;
        if (!stillListening) return;
    }
}

}  // namespace vintrel
