#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "RemoteConsoleKit/Connection/ConsoleTransport.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

class TcpTransport;

// A byte stream over one TCP connection to an agent's local-network service,
// found by its service name. Failures of the operating system's networking are
// NetworkErrors carrying its description. Main thread only.
class NetworkTransport final : public ConsoleTransport {
public:
    static constexpr std::string_view serviceType = "_vintrel._tcp";
    static constexpr std::string_view domain = "local.";
    static constexpr std::size_t maximumRead = 65536;

    // Resolves the service named `serviceName` and connects to it. Fails with
    // a NetworkError when the name does not resolve or the connection fails,
    // and with ConnectionError::timedOut when the connection is not ready
    // within `timeout` seconds; whichever comes first wins.
    static QCoro::Task<std::unique_ptr<NetworkTransport>> connect(std::string serviceName, double timeout,
                                                                  Clock& clock = Clock::system());

    explicit NetworkTransport(std::unique_ptr<TcpTransport> connection);
    ~NetworkTransport() override;
    NetworkTransport(const NetworkTransport&) = delete;
    NetworkTransport& operator=(const NetworkTransport&) = delete;

    // Returns once the connection has taken the bytes.
    QCoro::Task<> send(Bytes bytes) override;
    // Between 1 and 65536 bytes; absent once the Mac ended the stream or the
    // transport was closed.
    QCoro::Task<std::optional<Bytes>> receive() override;
    // Cancels the connection: bytes not yet sent are dropped.
    void close() override;

    // Reads straight into the caller's memory, after any bytes an earlier
    // receive() left over.
    bool receivesInPlace() const override { return true; }
    QCoro::Task<std::optional<std::size_t>> receiveInto(std::span<std::uint8_t> space) override;
    std::optional<ReleasedSocket> releaseSocket() override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vintrel
