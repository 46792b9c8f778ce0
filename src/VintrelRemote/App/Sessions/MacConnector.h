#pragma once

#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Connection/ConsoleTransport.h"
#include "RemoteConsoleKit/Relay/RelayAccess.h"
#include "RemoteCrypto/Identity.h"
#include "VintrelLive/Clock.h"

namespace vintrel {

enum class LogLevel { info, warning, error };

// Where a session's or the tunnel manager's connection-log lines go: level,
// source (the Mac's display name) and message.
using ConnectionLogSink = std::function<void(LogLevel, const std::string& source, const std::string& message)>;
// Mirrors the lines to the "com.vintrel.remote.connections" logging category.
ConnectionLogSink systemConnectionLog();

// How sessions and tunnels open byte streams to a Mac. Production finds the
// Mac's service on the local network and reaches the relay over its
// WebSocket; tests point both at loopback peers.
struct MacConnector {
    using LocalOpener =
        std::function<QCoro::Task<std::shared_ptr<ConsoleTransport>>(std::string serviceName, double timeout)>;
    using RelayOpener = std::function<QCoro::Task<std::shared_ptr<ConsoleTransport>>(
        PublicIdentity mac, RelayAccess access, bool tunnel, double timeout)>;

    LocalOpener local;
    RelayOpener relay;
    // The clock of the handshake's and the requests' time-outs.
    Clock* requestClock = &Clock::system();

    static MacConnector system();
};

}  // namespace vintrel
