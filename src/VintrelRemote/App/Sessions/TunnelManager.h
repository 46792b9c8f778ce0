#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "RemoteConsoleKit/Relay/ConnectionRoute.h"
#include "RemoteConsoleKit/Tunnel/TunnelPump.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/Uuid.h"
#include "VintrelLive/Clock.h"
#include "VintrelRemote/App/Sessions/MacConnector.h"

namespace vintrel {

class LoopbackListener;
class LoopbackSocket;
class MacSession;
class TunnelSession;

// One port of a watched Mac served on the console's loopback address.
struct Tunnel {
    Uuid id;
    Bytes macID;
    std::string macName;  // the Mac's display name when the tunnel was opened
    std::int64_t remotePort = 0;
    std::int64_t localPort = 0;
    // The route of the tunnel's most recent connection.
    std::optional<ConnectionRoute> route;
    std::int64_t bytesIn = 0;   // from the Mac to local clients
    std::int64_t bytesOut = 0;  // from local clients to the Mac
    std::int64_t open = 0;      // local clients being bridged now
    Date openedAt;
    // The sentence of the latest failed client connection; cleared by the next success.
    std::optional<std::string> problem;

    friend bool operator==(const Tunnel&, const Tunnel&) = default;
};

// The open port tunnels of the console. Each local client gets an encrypted
// connection and a tunnel stream of its own; nothing is multiplexed. Main
// thread only, for control: the listeners accept from the event loop, and
// connections set up and torn down here. The bytes of every connection
// whose transport gives up its socket (the local network's directly, the
// relay's through its bridge thread) are carried by worker threads
// (TunnelPump), whose counts are published here a few times a second; only
// a stream that cannot leave this thread is pumped by tasks here.
class TunnelManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Tunnels tunnels READ tunnels NOTIFY tunnelsChanged)

public:
    using Tunnels = std::vector<Tunnel>;

    explicit TunnelManager(ConnectionLogSink log = systemConnectionLog(), Clock& clock = Clock::system(),
                           QObject* parent = nullptr);
    ~TunnelManager() override;

    const Tunnels& tunnels() const { return tunnels_; }

    // The tunnel for this Mac and port, opened when there is none: one probe
    // connection first, so that a refused port fails before anything
    // listens. Fails with the probe's error or the listener's POSIX error.
    QCoro::Task<Tunnel> open(MacSession* session, std::int64_t remotePort);
    // Stops the tunnel at once: no more clients, every client cut off.
    void close(const Uuid& id);

signals:
    void tunnelsChanged();

private:
    friend class DemoSeam;

    void accept(std::shared_ptr<LoopbackSocket> socket, const Uuid& id, QPointer<MacSession> session);
    void update(const Uuid& id, const std::function<void(Tunnel&)>& change);
    bool isListed(const Uuid& id) const;
    void log(LogLevel level, const std::string& source, const std::string& message) const;

    static QCoro::Task<> bridge(QPointer<TunnelManager> manager, QPointer<MacSession> session, Uuid id,
                                std::shared_ptr<LoopbackSocket> socket, std::int64_t remotePort);
    // Pumps a bridge's bytes on this thread, for a stream that cannot leave it.
    static QCoro::Task<> pumpHere(QPointer<TunnelManager> manager, Uuid id, std::shared_ptr<LoopbackSocket> socket,
                                  std::shared_ptr<TunnelSession> stream);
    // Hands a bridge's bytes to a worker thread and waits for its end.
    static QCoro::Task<> pumpOnWorker(QPointer<TunnelManager> manager, Uuid id, std::shared_ptr<LoopbackSocket> socket,
                                      std::shared_ptr<TunnelSession> stream, TunnelWire wire);

    struct PumpWatch;
    TunnelPumpPool& pumpPool();
    void takePumpEvents();
    // Adds what the pumps carried since the last time to their tunnels.
    void publishCounts();
    void countFrom(PumpWatch& watch, std::map<Uuid, std::pair<std::int64_t, std::int64_t>>& added);

    Tunnels tunnels_;
    std::map<Uuid, std::unique_ptr<LoopbackListener>> listeners_;
    std::map<Uuid, std::vector<std::shared_ptr<LoopbackSocket>>> locals_;
    std::map<Uuid, std::vector<std::shared_ptr<TunnelSession>>> remotes_;
    std::map<TunnelPump*, std::unique_ptr<PumpWatch>> pumps_;
    std::unique_ptr<TunnelPumpPool> pumpPool_;
    std::unique_ptr<QSocketNotifier> pumpEvents_;
    QTimer* publishTimer_;
    ConnectionLogSink log_;
    Clock& clock_;
};

}  // namespace vintrel
