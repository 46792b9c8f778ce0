#include "RemoteConsoleKit/Tunnel/TunnelPump.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "RemoteCrypto/Crypto.h"
#include "RemoteProtocol/Messages/Framing.h"
#include "RemoteProtocol/Messages/TunnelMessages.h"

namespace vintrel {

namespace {

constexpr std::size_t headerSize = 4;
constexpr std::size_t chunkSize = TunnelFraming::chunkSize;
// A full chunk's frame; a read fills whole chunk slots one after the other,
// so the frames it makes lie back to back and go out in one send.
constexpr std::size_t slotSize = headerSize + chunkSize + crypto::tagSize;
constexpr std::size_t slotsPerRead = 8;
// What the wire side reads at once; a larger frame grows it, up to the frame limit.
constexpr std::size_t wireReadRoom = 256 * 1024;
// Rounds of reading and writing one pump gets before the others on its
// thread have their turn.
constexpr int roundsPerTurn = 8;

void putLength(std::uint8_t* at, std::size_t length) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
}

std::uint32_t lengthAt(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Closes with a reset, so that the peer sees its connection cut.
void resetAndClose(int descriptor) {
    const linger abortive{1, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(descriptor);
}

void wakeDescriptor(int descriptor) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(descriptor, &one, sizeof one);
}

void drainDescriptor(int descriptor) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(descriptor, &count, sizeof count);
}

}  // namespace

// A worker's wake-up descriptor, kept by every pump on it so that cut() can
// always reach it.
struct TunnelPump::Waker {
    int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Waker() { ::close(descriptor); }
    void wake() const { wakeDescriptor(descriptor); }
};

// How a pump ended, which decides what each socket is told.
enum class Ending {
    cut,          // plain socket reset; the wire closed (the console) or reset (the Mac)
    finished,     // the Mac's sealed end: the local client's connection ends in order
    afterSealed,  // the Mac's side after the console's sealed end: both sockets reset
};

struct TunnelPump::Work {
    int plain = -1;
    int wire = -1;
    SecureChannel channel;

    // Plain to wire: sealed frames waiting to go out, from upSent to upLength.
    std::vector<std::uint8_t> up = std::vector<std::uint8_t>(slotSize * slotsPerRead);
    std::size_t upLength = 0;
    std::size_t upSent = 0;
    std::size_t upPlainBytes = 0;
    bool plainEnded = false;   // read the plain side's end of stream
    bool finishQueued = false;  // the sealed end is among the frames waiting
    bool plainDone = false;    // and has gone out

    // Wire to plain: received bytes from downBegin to downEnd (frames not yet
    // opened), and opened plaintext waiting to be written, as (offset, length).
    std::vector<std::uint8_t> down = std::vector<std::uint8_t>(wireReadRoom);
    std::size_t downBegin = 0;
    std::size_t downEnd = 0;
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t outIndex = 0;
    std::size_t outSkip = 0;
    bool sealedEnd = false;        // the wire's sealed end was opened
    bool sealedEndHandled = false;  // and passed on to the plain socket (the Mac's side)
    // How the pump ends once the plaintext before it is written: the wire
    // sent something that cannot be passed on.
    std::optional<Ending> afterOut;

    std::optional<Ending> ending;
    bool plainFinishedPosted = false;
    // Interest registered with the thread's poll set, per descriptor.
    std::uint32_t plainInterest = 0;
    std::uint32_t wireInterest = 0;
    bool plainRegistered = false;
    bool wireRegistered = false;

    // Read from the plain socket before the pump took it, not yet sealed.
    Bytes plainFirst;

    Work(ReleasedSocket plainSocket, TunnelWire taken)
        : plain(plainSocket.descriptor),
          wire(taken.socket.descriptor),
          channel(std::move(taken.channel)),
          plainFirst(std::move(plainSocket.unread)) {
        for (const int descriptor : {plain, wire}) ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
        const Bytes& unread = taken.socket.unread;
        if (unread.size() > down.size()) down.resize(unread.size());
        std::copy(unread.begin(), unread.end(), down.begin());
        downEnd = unread.size();
    }
};

TunnelPump::TunnelPump(ReleasedSocket plain, TunnelWire wire, Role role, std::shared_ptr<Waker> waker)
    : role_(role), waker_(std::move(waker)), work_(std::make_unique<Work>(std::move(plain), std::move(wire))) {}

TunnelPump::~TunnelPump() {
    // A pump that never ran (its pool stopped first) still owns its sockets.
    if (!ended()) {
        resetAndClose(work_->plain);
        ::close(work_->wire);
    }
}

void TunnelPump::cut() {
    if (ended()) return;
    cutAsked_.store(true, std::memory_order_release);
    waker_->wake();
}

// ---- One worker thread: a poll set over its pumps' sockets.

class TunnelPumpPool::Worker {
public:
    explicit Worker(TunnelPumpPool& pool)
        : pool_(pool), poll_(::epoll_create1(EPOLL_CLOEXEC)), waker_(std::make_shared<TunnelPump::Waker>()) {
        if (poll_ < 0 || waker_->descriptor < 0) throw std::system_error(errno, std::generic_category());
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = 0;
        ::epoll_ctl(poll_, EPOLL_CTL_ADD, waker_->descriptor, &event);
        thread_ = std::thread([this] { run(); });
    }
    ~Worker() {
        stop();
        ::close(poll_);
    }

    std::shared_ptr<TunnelPump::Waker> waker() const { return waker_; }
    std::size_t load() const { return load_.load(std::memory_order_relaxed); }

    void add(std::shared_ptr<TunnelPump> pump) {
        load_.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(pump));
        }
        waker_->wake();
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        waker_->wake();
        if (thread_.joinable()) thread_.join();
    }

private:
    using Work = TunnelPump::Work;

    void run() {
        std::array<epoll_event, 64> ready{};
        for (;;) {
            const int count = ::epoll_wait(poll_, ready.data(), static_cast<int>(ready.size()), again_.empty() ? -1 : 0);
            if (count < 0 && errno != EINTR) break;
            // Pumps that used up their turn with work left go on first.
            for (const auto& pump : std::exchange(again_, {})) {
                if (!pump->ended()) drive(*pump, true, 0);
            }
            bool woken = false;
            for (int i = 0; i < count; ++i) {
                const epoll_event& event = ready[static_cast<std::size_t>(i)];
                if (event.data.u64 == 0) {
                    woken = true;
                    continue;
                }
                auto* pump = reinterpret_cast<TunnelPump*>(event.data.u64 & ~std::uint64_t{1});
                const bool onPlain = (event.data.u64 & 1) == 0;
                if (pump->ended()) continue;
                drive(*pump, onPlain, event.events);
            }
            if (woken && !takeWakeUps()) break;
            std::erase_if(pumps_, [this](const auto& entry) {
                if (!entry.second->ended()) return false;
                load_.fetch_sub(1, std::memory_order_relaxed);
                return true;
            });
        }
        {
            std::lock_guard lock(mutex_);
            for (auto& pump : incoming_) pumps_.emplace(pump.get(), std::move(pump));
            incoming_.clear();
        }
        for (auto& [raw, pump] : pumps_) {
            if (!pump->ended()) end(*pump, Ending::cut);
        }
        pumps_.clear();
    }

    // New pumps and cut requests. False once the thread is to stop.
    bool takeWakeUps() {
        drainDescriptor(waker_->descriptor);
        std::vector<std::shared_ptr<TunnelPump>> arrived;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            arrived.swap(incoming_);
            stopping = stopping_;
        }
        for (auto& pump : arrived) {
            TunnelPump* raw = pump.get();
            pumps_.emplace(raw, std::move(pump));
            drive(*raw, true, 0);
        }
        for (auto& [raw, pump] : pumps_) {
            if (!pump->ended() && pump->cutAsked_.load(std::memory_order_acquire)) end(*pump, Ending::cut);
        }
        return !stopping;
    }

    // Moves what can be moved now without waiting, then registers for what
    // the pump waits on.
    void drive(TunnelPump& pump, bool onPlain, std::uint32_t events) {
        Work& work = *pump.work_;
        if (pump.cutAsked_.load(std::memory_order_acquire)) {
            end(pump, Ending::cut);
            return;
        }
        try {
            bool moved = true;
            for (int round = 0; moved && round < roundsPerTurn && !work.ending; ++round) {
                moved = moveUp(pump);
                moved = moveDown(pump) || moved;
            }
            if (moved && !work.ending) again_.push_back(pumpOf(pump));
        } catch (...) {
            // A chunk that does not open, or a channel that is used up.
            if (!work.ending) work.ending = Ending::cut;
        }
        if (work.ending) {
            end(pump, *work.ending);
            return;
        }
        if (work.plainDone && !work.plainFinishedPosted) {
            work.plainFinishedPosted = true;
            pool_.post(pumpOf(pump), TunnelPump::Event::plainFinished);
        }
        // A socket that hung up reports so for ever, asked or not: one with
        // nothing asked of it leaves the poll set until something is.
        const bool hungUp = (events & (EPOLLHUP | EPOLLERR)) != 0;
        watch(pump, work.plain, work.plainRegistered, work.plainInterest, plainInterest(pump), false, hungUp && onPlain);
        watch(pump, work.wire, work.wireRegistered, work.wireInterest, wireInterest(work), true, hungUp && !onPlain);
    }

    static std::uint32_t plainInterest(const TunnelPump& pump) {
        const Work& work = *pump.work_;
        std::uint32_t interest = 0;
        if (work.upLength == 0 && !work.plainEnded) interest |= EPOLLIN;
        if (work.outIndex < work.out.size()) interest |= EPOLLOUT;
        return interest;
    }

    static std::uint32_t wireInterest(const Work& work) {
        std::uint32_t interest = 0;
        if (work.out.empty()) interest |= EPOLLIN;
        if (work.upLength > 0) interest |= EPOLLOUT;
        return interest;
    }

    void watch(TunnelPump& pump, int descriptor, bool& registered, std::uint32_t& current, std::uint32_t wanted,
               bool wire, bool hungUp) {
        if (wanted == 0 && (hungUp || !registered)) {
            if (registered) ::epoll_ctl(poll_, EPOLL_CTL_DEL, descriptor, nullptr);
            registered = false;
            current = 0;
            return;
        }
        if (registered && wanted == current) return;
        epoll_event event{};
        event.events = wanted;
        event.data.u64 = reinterpret_cast<std::uint64_t>(&pump) | (wire ? 1 : 0);
        ::epoll_ctl(poll_, registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, descriptor, &event);
        registered = true;
        current = wanted;
    }

    // ---- Plain to wire

    // Reads into whole chunk slots and seals each chunk where it lies.
    static bool readPlain(TunnelPump& pump) {
        Work& work = *pump.work_;
        std::array<iovec, slotsPerRead> room{};
        for (std::size_t i = 0; i < slotsPerRead; ++i) room[i] = iovec{work.up.data() + i * slotSize + headerSize, chunkSize};
        ssize_t count = 0;
        if (!work.plainFirst.empty()) {
            count = static_cast<ssize_t>(std::min(work.plainFirst.size(), chunkSize * slotsPerRead));
            for (std::size_t offset = 0; offset < static_cast<std::size_t>(count); offset += chunkSize) {
                const std::size_t piece = std::min(chunkSize, static_cast<std::size_t>(count) - offset);
                std::memcpy(room[offset / chunkSize].iov_base, work.plainFirst.data() + offset, piece);
            }
            work.plainFirst.erase(work.plainFirst.begin(), work.plainFirst.begin() + count);
        } else {
            do {
                count = ::readv(work.plain, room.data(), static_cast<int>(slotsPerRead));
            } while (count < 0 && errno == EINTR);
        }
        if (count < 0) {
            if (wouldBlock(errno)) return false;
            work.ending = Ending::cut;  // the local side reset: no end of stream to pass on
            return true;
        }
        if (count == 0) {
            work.plainEnded = true;
            work.finishQueued = true;
            putLength(work.up.data(), crypto::tagSize);
            work.channel.sealInPlace(std::span(work.up.data() + headerSize, crypto::tagSize));
            work.upLength = headerSize + crypto::tagSize;
            work.upSent = 0;
            work.upPlainBytes = 0;
            return true;
        }
        const auto total = static_cast<std::size_t>(count);
        std::size_t length = 0;
        for (std::size_t offset = 0; offset < total; offset += chunkSize) {
            const std::size_t piece = std::min(chunkSize, total - offset);
            std::uint8_t* frame = work.up.data() + length;
            putLength(frame, piece + crypto::tagSize);
            work.channel.sealInPlace(std::span(frame + headerSize, piece + crypto::tagSize));
            length += headerSize + piece + crypto::tagSize;
        }
        work.upLength = length;
        work.upSent = 0;
        work.upPlainBytes = total;
        return true;
    }

    static bool moveUp(TunnelPump& pump) {
        Work& work = *pump.work_;
        if (work.ending) return false;
        if (work.upLength == 0) return !work.plainEnded && readPlain(pump);
        const ssize_t count = ::send(work.wire, work.up.data() + work.upSent, work.upLength - work.upSent, MSG_NOSIGNAL);
        if (count < 0) {
            if (wouldBlock(errno) || errno == EINTR) return false;
            work.ending = Ending::cut;
            return true;
        }
        work.upSent += static_cast<std::size_t>(count);
        if (work.upSent < work.upLength) return true;
        pump.bytesFromPlain_.fetch_add(static_cast<std::int64_t>(work.upPlainBytes), std::memory_order_relaxed);
        work.upLength = 0;
        work.upSent = 0;
        if (work.finishQueued) work.plainDone = true;
        return true;
    }

    // ---- Wire to plain

    // Opens every complete frame where it lies and queues its plaintext.
    static void openFrames(TunnelPump& pump) {
        Work& work = *pump.work_;
        while (work.downEnd - work.downBegin >= headerSize) {
            const std::uint32_t length = lengthAt(work.down.data() + work.downBegin);
            if (length > Framing::maximumFrameSize) {
                work.afterOut = Ending::cut;
                return;
            }
            if (work.downEnd - work.downBegin < headerSize + length) return;
            if (work.sealedEnd) {
                // Nothing may follow the sealed end of the stream.
                work.afterOut = pump.role() == TunnelPump::Role::mac ? Ending::afterSealed : Ending::cut;
                return;
            }
            const std::size_t body = work.downBegin + headerSize;
            std::size_t plain = 0;
            try {
                plain = work.channel.openInPlace(std::span(work.down.data() + body, length));
            } catch (...) {
                // What opened before it still reaches the plain side.
                work.afterOut = Ending::cut;
                return;
            }
            work.downBegin += headerSize + length;
            if (plain == 0) {
                work.sealedEnd = true;
                pump.sealedEndSeen_.store(true, std::memory_order_release);
                // The Mac's end closes the bridge; what follows it is never read.
                if (pump.role() == TunnelPump::Role::console) return;
                continue;
            }
            work.out.emplace_back(body, plain);
        }
    }

    static bool readWire(TunnelPump& pump) {
        Work& work = *pump.work_;
        if (work.downBegin > 0) {
            std::memmove(work.down.data(), work.down.data() + work.downBegin, work.downEnd - work.downBegin);
            work.downEnd -= work.downBegin;
            work.downBegin = 0;
        }
        if (work.downEnd >= headerSize) {
            const std::size_t needed = headerSize + lengthAt(work.down.data());
            if (needed > work.down.size() && needed <= headerSize + Framing::maximumFrameSize) work.down.resize(needed);
        }
        ssize_t count = 0;
        do {
            count = ::recv(work.wire, work.down.data() + work.downEnd, work.down.size() - work.downEnd, 0);
        } while (count < 0 && errno == EINTR);
        if (count < 0 && wouldBlock(errno)) return false;
        if (count <= 0) {
            // The wire ended or failed: after the console's sealed end the
            // Mac's side lets go; anywhere else the stream was cut.
            work.ending = work.sealedEnd && pump.role() == TunnelPump::Role::mac ? Ending::afterSealed : Ending::cut;
            return true;
        }
        work.downEnd += static_cast<std::size_t>(count);
        openFrames(pump);
        return true;
    }

    static bool writePlain(TunnelPump& pump) {
        Work& work = *pump.work_;
        constexpr std::size_t batch = 64;
        std::array<iovec, batch> pieces{};
        std::size_t count = 0;
        for (std::size_t i = work.outIndex; i < work.out.size() && count < batch; ++i, ++count) {
            const std::size_t skip = i == work.outIndex ? work.outSkip : 0;
            pieces[count] = iovec{work.down.data() + work.out[i].first + skip, work.out[i].second - skip};
        }
        msghdr message{};
        message.msg_iov = pieces.data();
        message.msg_iovlen = count;
        const ssize_t written = ::sendmsg(work.plain, &message, MSG_NOSIGNAL);
        if (written < 0) {
            if (wouldBlock(errno) || errno == EINTR) return false;
            work.ending = Ending::cut;
            return true;
        }
        pump.bytesToPlain_.fetch_add(written, std::memory_order_relaxed);
        for (auto left = static_cast<std::size_t>(written); left > 0;) {
            const std::size_t ofFront = work.out[work.outIndex].second - work.outSkip;
            if (left < ofFront) {
                work.outSkip += left;
                break;
            }
            left -= ofFront;
            ++work.outIndex;
            work.outSkip = 0;
        }
        if (work.outIndex == work.out.size()) {
            work.out.clear();
            work.outIndex = 0;
            work.outSkip = 0;
        }
        return true;
    }

    static bool moveDown(TunnelPump& pump) {
        Work& work = *pump.work_;
        if (work.ending) return false;
        if (!work.out.empty()) return writePlain(pump);
        if (work.sealedEnd && !work.sealedEndHandled) {
            work.sealedEndHandled = true;
            if (pump.role() == TunnelPump::Role::console) {
                work.ending = Ending::finished;
            } else {
                // The service reads the end of its input; its answer goes on.
                ::shutdown(work.plain, SHUT_WR);
                openFrames(pump);
            }
            return true;
        }
        if (work.afterOut) {
            work.ending = work.afterOut;
            return true;
        }
        return readWire(pump);
    }

    // ---- The end

    void end(TunnelPump& pump, Ending ending) {
        Work& work = *pump.work_;
        work.ending = ending;
        if (work.plainRegistered) ::epoll_ctl(poll_, EPOLL_CTL_DEL, work.plain, nullptr);
        if (work.wireRegistered) ::epoll_ctl(poll_, EPOLL_CTL_DEL, work.wire, nullptr);
        work.plainRegistered = work.wireRegistered = false;
        switch (ending) {
            case Ending::finished:
                ::shutdown(work.plain, SHUT_RDWR);
                ::close(work.plain);
                ::close(work.wire);
                break;
            case Ending::cut:
                resetAndClose(work.plain);
                if (pump.role() == TunnelPump::Role::mac) {
                    resetAndClose(work.wire);
                } else {
                    ::close(work.wire);
                }
                break;
            case Ending::afterSealed:
                resetAndClose(work.plain);
                resetAndClose(work.wire);
                break;
        }
        work.plain = work.wire = -1;
        work.out.clear();
        pump.ended_.store(true, std::memory_order_release);
        pool_.post(pumpOf(pump), TunnelPump::Event::ended);
    }

    std::shared_ptr<TunnelPump> pumpOf(TunnelPump& pump) const { return pumps_.at(&pump); }

    TunnelPumpPool& pool_;
    int poll_;
    std::shared_ptr<TunnelPump::Waker> waker_;
    std::thread thread_;
    std::atomic<std::size_t> load_{0};
    std::mutex mutex_;
    std::vector<std::shared_ptr<TunnelPump>> incoming_;
    bool stopping_ = false;
    // Worker thread only.
    std::unordered_map<TunnelPump*, std::shared_ptr<TunnelPump>> pumps_;
    std::vector<std::shared_ptr<TunnelPump>> again_;
};

// ---- The pool

std::size_t TunnelPumpPool::defaultThreads() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

TunnelPumpPool::TunnelPumpPool(std::size_t threads) : eventDescriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (eventDescriptor_ < 0) throw std::system_error(errno, std::generic_category());
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) workers_.push_back(std::make_unique<Worker>(*this));
}

TunnelPumpPool::~TunnelPumpPool() {
    stop();
    ::close(eventDescriptor_);
}

void TunnelPumpPool::stop() {
    for (auto& worker : workers_) worker->stop();
}

std::shared_ptr<TunnelPump> TunnelPumpPool::start(ReleasedSocket plain, TunnelWire wire, TunnelPump::Role role) {
    Worker& worker = **std::min_element(workers_.begin(), workers_.end(),
                                        [](const auto& a, const auto& b) { return a->load() < b->load(); });
    std::shared_ptr<TunnelPump> pump(new TunnelPump(std::move(plain), std::move(wire), role, worker.waker()));
    worker.add(pump);
    return pump;
}

void TunnelPumpPool::post(std::shared_ptr<TunnelPump> pump, TunnelPump::Event event) {
    bool first = false;
    {
        std::lock_guard lock(eventsMutex_);
        first = events_.empty();
        events_.emplace_back(std::move(pump), event);
    }
    if (first) wakeDescriptor(eventDescriptor_);
}

TunnelPumpPool::Events TunnelPumpPool::takeEvents() {
    drainDescriptor(eventDescriptor_);
    Events taken;
    std::lock_guard lock(eventsMutex_);
    taken.swap(events_);
    return taken;
}

}  // namespace vintrel
