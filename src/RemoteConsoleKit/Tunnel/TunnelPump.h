#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "RemoteConsoleKit/Connection/ConsoleTransport.h"
#include "RemoteCrypto/SecureChannel.h"
#include "VintrelCore/Utilities/WakeDescriptor.h"

namespace vintrel {

// The sealed half of a tunnel connection, taken over from its session once
// the open exchange is done: the connection's socket with whatever was read
// from it but not yet opened, and the channel whose counters go on from there.
struct TunnelWire {
    ReleasedSocket socket;
    SecureChannel channel;
};

// One tunnel connection's two directions, carried by a worker thread of a
// TunnelPumpPool: bytes read from the plain socket are sealed into chunks of
// at most 32768 bytes, each in its own frame; frames from the wire are opened
// where they were received and written to the plain socket. Each direction
// holds at most two buffers on their way, one being filled while the other
// goes out, so a side that does not read slows the other side down instead
// of filling memory.
//
// The pump owns both descriptors and closes them when it ends. Its owner only
// reads the counts and states below, or cuts it; all of these may be called
// from any thread.
class TunnelPump {
public:
    // Which end of a tunnel the pump serves; it decides what the end of each
    // stream means.
    enum class Role {
        // The plain socket is a local client. The Mac's sealed end ends the
        // client's connection in order and with it the pump; a cut wire resets
        // the client.
        console,
        // The plain socket is the service the tunnel reaches. The console's
        // sealed end only ends the service's input; anything on the wire after
        // it ends the pump.
        mac,
    };
    // What the owner hears about, in this order for one pump.
    enum class Event {
        plainFinished,  // the plain side ended its stream in order, and the sealed end went out
        ended,          // both descriptors are closed
    };

    TunnelPump(const TunnelPump&) = delete;
    TunnelPump& operator=(const TunnelPump&) = delete;
    ~TunnelPump();

    Role role() const { return role_; }
    // Bytes read from the plain socket whose sealed chunks went out.
    std::int64_t bytesFromPlain() const { return bytesFromPlain_.load(std::memory_order_relaxed); }
    // Bytes opened from the wire and written to the plain socket.
    std::int64_t bytesToPlain() const { return bytesToPlain_.load(std::memory_order_relaxed); }
    // The wire's sealed end of the stream arrived.
    bool sealedEnd() const { return sealedEndSeen_.load(std::memory_order_acquire); }
    bool ended() const { return ended_.load(std::memory_order_acquire); }

    // Ends the pump as a cut on its thread's next turn: the plain socket is
    // reset, so that a transfer stopped halfway never looks whole, and the
    // wire closed. Nothing once the pump has ended.
    void cut();

private:
    friend class TunnelPumpPool;
    struct Work;
    struct Waker;

    TunnelPump(ReleasedSocket plain, TunnelWire wire, Role role, std::shared_ptr<Waker> waker);

    Role role_;
    std::shared_ptr<Waker> waker_;
    std::atomic<std::int64_t> bytesFromPlain_{0};
    std::atomic<std::int64_t> bytesToPlain_{0};
    std::atomic<bool> sealedEndSeen_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> cutAsked_{false};
    // Touched by the worker thread only.
    std::unique_ptr<Work> work_;
};

// A few worker threads that carry tunnel pumps, each thread many pumps, none
// blocking on a socket. Events of the pumps queue here for the owner, who
// watches eventDescriptor() and takes them on its own thread.
class TunnelPumpPool {
public:
    using Events = std::vector<std::pair<std::shared_ptr<TunnelPump>, TunnelPump::Event>>;

    // One thread per core, at most four: a pump's crypto takes about a core
    // at full speed, and more threads than streams only cost memory.
    static std::size_t defaultThreads();

    explicit TunnelPumpPool(std::size_t threads = defaultThreads());
    ~TunnelPumpPool();
    TunnelPumpPool(const TunnelPumpPool&) = delete;
    TunnelPumpPool& operator=(const TunnelPumpPool&) = delete;

    // Starts carrying a tunnel connection; the pump takes both descriptors.
    // The plain socket's bytes already read from it (`plain.unread`) are sent
    // first.
    std::shared_ptr<TunnelPump> start(ReleasedSocket plain, TunnelWire wire, TunnelPump::Role role);
    // Cuts every pump and waits for the threads to end; their last events
    // stay to be taken. Also done on destruction.
    void stop();

    // Readable while events wait; takeEvents() empties it.
    int eventDescriptor() const { return eventDescriptor_.get(); }
    Events takeEvents();

private:
    class Worker;
    void post(std::shared_ptr<TunnelPump> pump, TunnelPump::Event event);

    WakeDescriptor eventDescriptor_;
    std::mutex eventsMutex_;
    Events events_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace vintrel
