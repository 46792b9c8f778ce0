#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "VintrelCore/Utilities/Base64.h"

class QSocketNotifier;

namespace vintrel {

// One accepted loopback connection: a non-blocking socket whose reads and
// writes suspend the calling task until the socket is ready, so no thread
// ever blocks on it. It owns its descriptor and closes it when released;
// users stop traffic with shutdown(), never by closing it.
//
// Main thread only. Keep it in a shared_ptr: a pending read or write keeps
// it alive until it returns.
class LoopbackSocket : public std::enable_shared_from_this<LoopbackSocket> {
public:
    static constexpr std::size_t readSize = 32768;

    explicit LoopbackSocket(int descriptor);
    ~LoopbackSocket();
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    // The next bytes (at most 32768); absent at the end of the stream or on
    // a socket error (failed() then tells the two apart).
    QCoro::Task<std::optional<Bytes>> read();
    // True once every byte has been handed to the system; false when the
    // socket fails. Writing to a connection the peer has reset fails here
    // rather than raising a signal.
    QCoro::Task<bool> write(Bytes data);
    // Ends both directions; pending and later reads and writes end too.
    void shutdown();
    // Ends both directions with a reset, so that the peer sees its connection
    // cut rather than an orderly end of the stream; reads and writes end too.
    void reset();
    // True once a read or write failed (the peer reset the connection, or
    // reset() was called) rather than meeting an orderly end.
    bool failed() const { return failed_; }

    int descriptor() const { return descriptor_; }
    // Hands the descriptor over to whoever drives the connection from now on
    // (a tunnel pump), who then closes it; only while no read or write waits.
    int release() { return std::exchange(descriptor_, -1); }

private:
    QCoro::Task<> wait(bool readable);

    int descriptor_;
    bool failed_ = false;
};

// Listens for TCP connections on one port of the loopback address: 127.0.0.1
// and ::1 on the same port, or 127.0.0.1 alone on a computer without IPv6 on
// its loopback. Nothing else is ever bound. Main thread only: connections
// are accepted from the event loop and handed over one by one, in the order
// accepted.
class LoopbackListener {
public:
    using AcceptHandler = std::function<void(std::shared_ptr<LoopbackSocket>)>;

    // `port` 0 lets the system choose. Fails with a std::system_error
    // carrying the POSIX error (EADDRINUSE for a port taken on either
    // address; EINVAL for a port outside 0...65535) and leaves no socket open.
    LoopbackListener(int port, AcceptHandler accept);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // The port bound, on both addresses.
    int port() const { return port_; }
    bool listensOnIPv6() const { return sources_.size() > 1; }
    // Stops listening and closes the listening sockets; a second call does nothing.
    void cancel();

private:
    struct Source;
    static int bind(bool ipv6, int port);
    // None when the computer has no IPv6 on its loopback.
    static std::optional<int> bindIPv6(int port);
    // Both listening sockets, IPv4 first; sets `port_`.
    std::vector<int> bindBoth(int port);
    void acceptPending(int descriptor);

    int port_ = 0;
    AcceptHandler accept_;
    std::vector<std::unique_ptr<Source>> sources_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vintrel
