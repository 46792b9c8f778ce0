#include "RemoteConsoleKit/Tunnel/TunnelPump.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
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
// Both sides read little at first, so that a quiet connection (a shell, a
// web page) holds little memory, and double what they read whenever a read
// fills all it was offered: a busy stream soon moves up to a megabyte per
// system call and per handoff to the crypto helper, which on a loaded machine
// took about a tenth less processor time per byte than a quarter megabyte.
constexpr std::size_t firstSlots = 2;
constexpr std::size_t mostSlots = 32;
// What the wire side reads at once; a larger frame grows it, up to the frame limit.
constexpr std::size_t firstWireRoom = 64 * 1024;
constexpr std::size_t largestWireRoom = 1024 * 1024;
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

}  // namespace

// A worker's wake-up descriptor, kept by every pump on it so that cut() can
// always reach it.
struct TunnelPump::Waker {
    WakeDescriptor descriptor;
    void wake() const { descriptor.wake(); }
};

// How a pump ended, which decides what each socket is told.
enum class Ending {
    cut,          // plain socket reset; the wire closed (the console) or reset (the Mac)
    finished,     // the Mac's sealed end: the local client's connection ends in order
    afterSealed,  // the Mac's side after the console's sealed end: both sockets reset
};

// Sealed frames of one plain read, waiting to go out from sent to length.
struct UpBuffer {
    std::vector<std::uint8_t> bytes;
    std::size_t length = 0;
    std::size_t sent = 0;
    std::size_t plainBytes = 0;
    bool finish = false;  // holds the sealed end
};

// Bytes from the wire: frames not yet opened from begin to end, and opened
// plaintext waiting to be written, as (offset, length).
struct DownBuffer {
    std::vector<std::uint8_t> bytes;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t outIndex = 0;
    std::size_t outSkip = 0;
    bool writing() const { return !out.empty(); }
};

struct TunnelPump::Work {
    int plain = -1;
    int wire = -1;
    SecureChannel channel;

    // Each direction has two buffers, so that one is read into and sealed or
    // opened while the other is being written out; both full holds the
    // reading side back.
    // Plain to wire: up[upHead] goes out first, upQueued of them are full.
    std::array<UpBuffer, 2> up;
    std::size_t upHead = 0;
    std::size_t upQueued = 0;
    std::size_t upSlots = firstSlots;  // chunk slots offered to the next plain read
    bool plainEnded = false;  // read the plain side's end of stream
    bool plainDone = false;   // and the sealed end has gone out

    // Wire to plain: the wire is read into down[downFill]; the other buffer,
    // while it still has plaintext to write, holds the older bytes.
    std::array<DownBuffer, 2> down;
    std::size_t downFill = 0;
    std::size_t downRoom = firstWireRoom;  // room offered to the next wire read
    bool sealedEnd = false;        // the wire's sealed end was opened
    bool sealedEndHandled = false;  // and passed on to the plain socket (the Mac's side)
    // How the pump ends once the plaintext before it is written: the wire
    // sent something that cannot be passed on.
    std::optional<Ending> afterOut;

    std::optional<Ending> ending;
    bool plainFinishedPosted = false;
    // Both sockets stay in the thread's poll set, edge-triggered, from the
    // first turn to the end; these say what the last event allowed and no
    // call has since found blocked.
    bool registered = false;
    bool plainReadable = true;
    bool plainWritable = true;
    bool wireReadable = true;
    bool wireWritable = true;

    // Read from the plain socket before the pump took it, not yet sealed.
    Bytes plainFirst;
    // The complete frames of one read, kept to save an allocation each time.
    std::vector<std::span<std::uint8_t>> frames;

    Work(ReleasedSocket plainSocket, TunnelWire taken)
        : plain(plainSocket.descriptor),
          wire(taken.socket.descriptor),
          channel(std::move(taken.channel)),
          plainFirst(std::move(plainSocket.unread)) {
        for (const int descriptor : {plain, wire}) ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
        const Bytes& unread = taken.socket.unread;
        DownBuffer& first = down[0];
        first.bytes.resize(std::max(firstWireRoom, unread.size()));
        std::copy(unread.begin(), unread.end(), first.bytes.begin());
        first.end = unread.size();
    }

    bool writingDown() const { return down[0].writing() || down[1].writing(); }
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

// ---- A second thread beside each worker for the crypto of a large read.

namespace {

// The worker and its helper take the messages of one read from a shared
// index, so that one busy stream gets two cores' sealing or opening while the
// frames still go out in counter order.
class CryptoHelper {
public:
    CryptoHelper() : thread_([this] { run(); }) {}
    ~CryptoHelper() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    CryptoHelper(const CryptoHelper&) = delete;
    CryptoHelper& operator=(const CryptoHelper&) = delete;

    void forEach(std::size_t count, const std::function<void(std::size_t)>& each) {
        if (count < 2) {
            for (std::size_t i = 0; i < count; ++i) each(i);
            return;
        }
        Job job{each, count};
        {
            std::lock_guard lock(mutex_);
            job_ = &job;
            ++generation_;
        }
        wake_.notify_one();
        std::exception_ptr failure;
        try {
            take(job);
        } catch (...) {
            failure = std::current_exception();
            job.next.store(job.count);
        }
        std::unique_lock lock(mutex_);
        // A helper that has not started on it by now never will.
        job_ = nullptr;
        done_.wait(lock, [this] { return !helping_; });
        if (!failure) failure = job.failure;
        if (failure) std::rethrow_exception(failure);
    }

private:
    struct Job {
        const std::function<void(std::size_t)>& each;
        std::size_t count;
        std::atomic<std::size_t> next{0};
        std::exception_ptr failure;  // the helper's, taken once it is done
    };

    static void take(Job& job) {
        for (std::size_t i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1)) job.each(i);
    }

    void run() {
        std::unique_lock lock(mutex_);
        std::uint64_t seen = 0;
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (job_ != nullptr && generation_ != seen); });
            if (stopping_) return;
            seen = generation_;
            Job& job = *job_;
            helping_ = true;
            lock.unlock();
            try {
                take(job);
            } catch (...) {
                job.failure = std::current_exception();
                job.next.store(job.count);
            }
            lock.lock();
            helping_ = false;
            done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    Job* job_ = nullptr;
    std::uint64_t generation_ = 0;
    bool helping_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

// ---- One worker thread: a poll set over its pumps' sockets.

class TunnelPumpPool::Worker {
public:
    explicit Worker(TunnelPumpPool& pool)
        : pool_(pool), poll_(::epoll_create1(EPOLL_CLOEXEC)), waker_(std::make_shared<TunnelPump::Waker>()) {
        if (poll_ < 0 || !waker_->descriptor.valid()) throw std::system_error(errno, std::generic_category());
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = 0;
        ::epoll_ctl(poll_, EPOLL_CTL_ADD, waker_->descriptor.get(), &event);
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
        waker_->descriptor.drain();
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

    // Moves what can be moved now without waiting; the next event on either
    // socket brings the pump back.
    void drive(TunnelPump& pump, bool onPlain, std::uint32_t events) {
        Work& work = *pump.work_;
        if (pump.cutAsked_.load(std::memory_order_acquire)) {
            end(pump, Ending::cut);
            return;
        }
        const bool readable = (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
        const bool writable = (events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0;
        (onPlain ? work.plainReadable : work.wireReadable) |= readable;
        (onPlain ? work.plainWritable : work.wireWritable) |= writable;
        const bool first = !work.registered;
        if (first) {
            work.registered = true;
            enroll(pump, work.plain, false);
            enroll(pump, work.wire, true);
        }
        try {
            // Frames read before the pump took the wire over are opened at
            // once: the peer may send nothing more until they are answered,
            // as a server that greets first does.
            if (first && work.down[work.downFill].end > 0) openFrames(pump);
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
    }

    void enroll(TunnelPump& pump, int descriptor, bool wire) {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        event.data.u64 = reinterpret_cast<std::uint64_t>(&pump) | (wire ? 1 : 0);
        ::epoll_ctl(poll_, EPOLL_CTL_ADD, descriptor, &event);
    }

    // ---- Plain to wire

    // Reads into whole chunk slots and seals each chunk where it lies.
    bool readPlain(TunnelPump& pump, UpBuffer& into) {
        Work& work = *pump.work_;
        const std::size_t offered = work.upSlots;
        if (into.bytes.size() < slotSize * offered) into.bytes.resize(slotSize * offered);
        std::array<iovec, mostSlots> room{};
        for (std::size_t i = 0; i < offered; ++i) room[i] = iovec{into.bytes.data() + i * slotSize + headerSize, chunkSize};
        ssize_t count = 0;
        if (!work.plainFirst.empty()) {
            count = static_cast<ssize_t>(std::min(work.plainFirst.size(), chunkSize * offered));
            for (std::size_t offset = 0; offset < static_cast<std::size_t>(count); offset += chunkSize) {
                const std::size_t piece = std::min(chunkSize, static_cast<std::size_t>(count) - offset);
                std::memcpy(room[offset / chunkSize].iov_base, work.plainFirst.data() + offset, piece);
            }
            work.plainFirst.erase(work.plainFirst.begin(), work.plainFirst.begin() + count);
        } else {
            if (!work.plainReadable) return false;
            do {
                count = ::readv(work.plain, room.data(), static_cast<int>(offered));
            } while (count < 0 && errno == EINTR);
        }
        if (count < 0) {
            if (wouldBlock(errno)) {
                work.plainReadable = false;
                return false;
            }
            work.ending = Ending::cut;  // the local side reset: no end of stream to pass on
            return true;
        }
        into.sent = 0;
        if (count == 0) {
            work.plainEnded = true;
            into.finish = true;
            putLength(into.bytes.data(), crypto::tagSize);
            work.channel.sealInPlace(std::span(into.bytes.data() + headerSize, crypto::tagSize));
            into.length = headerSize + crypto::tagSize;
            into.plainBytes = 0;
            return true;
        }
        const auto total = static_cast<std::size_t>(count);
        if (total == chunkSize * offered) work.upSlots = std::min(offered * 2, mostSlots);
        std::array<std::span<std::uint8_t>, mostSlots> chunks{};
        std::size_t length = 0;
        std::size_t chunkCount = 0;
        for (std::size_t offset = 0; offset < total; offset += chunkSize) {
            const std::size_t piece = std::min(chunkSize, total - offset);
            std::uint8_t* frame = into.bytes.data() + length;
            putLength(frame, piece + crypto::tagSize);
            chunks[chunkCount++] = std::span(frame + headerSize, piece + crypto::tagSize);
            length += headerSize + piece + crypto::tagSize;
        }
        work.channel.sealAllInPlace(std::span(chunks.data(), chunkCount), forEach_);
        into.length = length;
        into.plainBytes = total;
        return true;
    }

    bool sendUp(TunnelPump& pump) {
        Work& work = *pump.work_;
        UpBuffer& head = work.up[work.upHead];
        if (!work.wireWritable) return false;
        const ssize_t count = ::send(work.wire, head.bytes.data() + head.sent, head.length - head.sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (wouldBlock(errno)) {
                work.wireWritable = false;
                return false;
            }
            if (errno == EINTR) return true;
            work.ending = Ending::cut;
            return true;
        }
        head.sent += static_cast<std::size_t>(count);
        if (head.sent < head.length) return true;
        pump.bytesFromPlain_.fetch_add(static_cast<std::int64_t>(head.plainBytes), std::memory_order_relaxed);
        if (head.finish) work.plainDone = true;
        head.length = head.sent = 0;
        work.upHead = 1 - work.upHead;
        --work.upQueued;
        return true;
    }

    // Sends what is sealed, and reads and seals the next piece meanwhile.
    bool moveUp(TunnelPump& pump) {
        Work& work = *pump.work_;
        if (work.ending) return false;
        bool moved = work.upQueued > 0 && sendUp(pump);
        if (work.ending || work.upQueued == work.up.size() || work.plainEnded) return moved;
        if (readPlain(pump, work.up[(work.upHead + work.upQueued) % work.up.size()])) {
            if (!work.ending) ++work.upQueued;
            moved = true;
        }
        return moved;
    }

    // ---- Wire to plain

    // Opens every complete frame of the buffer being filled where it lies and
    // queues its plaintext.
    void openFrames(TunnelPump& pump) {
        Work& work = *pump.work_;
        DownBuffer& buffer = work.down[work.downFill];
        std::vector<std::span<std::uint8_t>>& frames = work.frames;
        for (;;) {
            frames.clear();
            std::optional<Ending> stop;
            for (std::size_t at = buffer.begin; buffer.end - at >= headerSize;) {
                const std::uint32_t length = lengthAt(buffer.bytes.data() + at);
                if (length > Framing::maximumFrameSize) {
                    stop = Ending::cut;
                    break;
                }
                if (buffer.end - at < headerSize + length) break;
                if (work.sealedEnd) {
                    // Nothing may follow the sealed end of the stream.
                    stop = pump.role() == TunnelPump::Role::mac ? Ending::afterSealed : Ending::cut;
                    break;
                }
                frames.emplace_back(buffer.bytes.data() + at + headerSize, length);
                at += headerSize + length;
                // Perhaps the sealed end, which decides what the rest means.
                if (length == crypto::tagSize) break;
            }
            // What opens before a frame that does not still reaches the plain side.
            const std::size_t opened = frames.empty() ? 0 : work.channel.openAllInPlace(frames, forEach_);
            for (std::size_t i = 0; i < opened; ++i) {
                const std::size_t body = buffer.begin + headerSize;
                const std::size_t plain = frames[i].size() - crypto::tagSize;
                buffer.begin += headerSize + frames[i].size();
                if (plain > 0) {
                    buffer.out.emplace_back(body, plain);
                    continue;
                }
                work.sealedEnd = true;
                pump.sealedEndSeen_.store(true, std::memory_order_release);
            }
            if (opened < frames.size()) stop = Ending::cut;
            if (stop) {
                work.afterOut = stop;
                return;
            }
            // The Mac's end closes the bridge; what follows it is never read.
            // At the Mac's side, whatever follows the console's end is looked at.
            if (frames.empty() || !work.sealedEnd || pump.role() == TunnelPump::Role::console) return;
        }
    }

    // The buffer to read the wire into next, with the unopened bytes at its
    // start; none while both buffers still have plaintext to write.
    static DownBuffer* roomForWire(Work& work) {
        DownBuffer& fill = work.down[work.downFill];
        DownBuffer* into = &fill;
        if (fill.writing()) {
            DownBuffer& other = work.down[1 - work.downFill];
            if (other.writing()) return nullptr;
            const std::size_t unopened = fill.end - fill.begin;
            if (other.bytes.size() < std::max(work.downRoom, unopened)) other.bytes.resize(std::max(work.downRoom, unopened));
            std::memcpy(other.bytes.data(), fill.bytes.data() + fill.begin, unopened);
            other.begin = 0;
            other.end = unopened;
            fill.begin = fill.end;
            work.downFill = 1 - work.downFill;
            into = &other;
        } else if (fill.begin > 0) {
            std::memmove(fill.bytes.data(), fill.bytes.data() + fill.begin, fill.end - fill.begin);
            fill.end -= fill.begin;
            fill.begin = 0;
        }
        if (into->bytes.size() < work.downRoom) into->bytes.resize(work.downRoom);
        if (into->end >= headerSize) {
            const std::size_t needed = headerSize + lengthAt(into->bytes.data());
            if (needed > into->bytes.size() && needed <= headerSize + Framing::maximumFrameSize) into->bytes.resize(needed);
        }
        return into;
    }

    bool readWire(TunnelPump& pump) {
        Work& work = *pump.work_;
        if (!work.wireReadable) return false;
        DownBuffer* into = roomForWire(work);
        if (into == nullptr) return false;
        const std::size_t room = into->bytes.size() - into->end;
        ssize_t count = 0;
        do {
            count = ::recv(work.wire, into->bytes.data() + into->end, room, 0);
        } while (count < 0 && errno == EINTR);
        if (count < 0 && wouldBlock(errno)) {
            work.wireReadable = false;
            return false;
        }
        if (count <= 0) {
            // The wire ended or failed: after the console's sealed end the
            // Mac's side lets go; anywhere else the stream was cut.
            work.ending = work.sealedEnd && pump.role() == TunnelPump::Role::mac ? Ending::afterSealed : Ending::cut;
            return true;
        }
        into->end += static_cast<std::size_t>(count);
        if (static_cast<std::size_t>(count) == room) work.downRoom = std::min(work.downRoom * 2, largestWireRoom);
        openFrames(pump);
        return true;
    }

    // Writes opened plaintext, the older buffer's first.
    bool writePlain(TunnelPump& pump) {
        Work& work = *pump.work_;
        if (!work.plainWritable) return false;
        constexpr std::size_t batch = 64;
        std::array<iovec, batch> pieces{};
        std::size_t count = 0;
        const std::array<DownBuffer*, 2> inOrder{&work.down[1 - work.downFill], &work.down[work.downFill]};
        for (DownBuffer* buffer : inOrder) {
            for (std::size_t i = buffer->outIndex; i < buffer->out.size() && count < batch; ++i, ++count) {
                const std::size_t skip = i == buffer->outIndex ? buffer->outSkip : 0;
                pieces[count] = iovec{buffer->bytes.data() + buffer->out[i].first + skip, buffer->out[i].second - skip};
            }
        }
        msghdr message{};
        message.msg_iov = pieces.data();
        message.msg_iovlen = count;
        const ssize_t written = ::sendmsg(work.plain, &message, MSG_NOSIGNAL);
        if (written < 0) {
            if (wouldBlock(errno)) {
                work.plainWritable = false;
                return false;
            }
            if (errno == EINTR) return true;
            work.ending = Ending::cut;
            return true;
        }
        pump.bytesToPlain_.fetch_add(written, std::memory_order_relaxed);
        auto left = static_cast<std::size_t>(written);
        for (DownBuffer* buffer : inOrder) {
            while (left > 0 && buffer->outIndex < buffer->out.size()) {
                const std::size_t ofFront = buffer->out[buffer->outIndex].second - buffer->outSkip;
                if (left < ofFront) {
                    buffer->outSkip += left;
                    left = 0;
                    break;
                }
                left -= ofFront;
                ++buffer->outIndex;
                buffer->outSkip = 0;
            }
            if (buffer->writing() && buffer->outIndex == buffer->out.size()) {
                buffer->out.clear();
                buffer->outIndex = 0;
                buffer->outSkip = 0;
                // A buffer no longer filled keeps nothing unopened.
                if (buffer != &work.down[work.downFill]) buffer->begin = buffer->end = 0;
            }
        }
        return true;
    }

    // Writes what is opened, and reads and opens the next piece meanwhile.
    bool moveDown(TunnelPump& pump) {
        Work& work = *pump.work_;
        if (work.ending) return false;
        bool moved = work.writingDown() && writePlain(pump);
        if (work.ending) return true;
        if (!work.writingDown()) {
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
        }
        // Nothing after the end of the stream, or after what cannot be passed
        // on, is read until what came before is written.
        if (work.afterOut || (work.sealedEnd && !work.sealedEndHandled)) return moved;
        return readWire(pump) || moved;
    }

    // ---- The end

    void end(TunnelPump& pump, Ending ending) {
        Work& work = *pump.work_;
        work.ending = ending;
        if (work.registered) {
            ::epoll_ctl(poll_, EPOLL_CTL_DEL, work.plain, nullptr);
            ::epoll_ctl(poll_, EPOLL_CTL_DEL, work.wire, nullptr);
            work.registered = false;
        }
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
        for (DownBuffer& buffer : work.down) buffer.out.clear();
        pump.ended_.store(true, std::memory_order_release);
        pool_.post(pumpOf(pump), TunnelPump::Event::ended);
    }

    std::shared_ptr<TunnelPump> pumpOf(TunnelPump& pump) const { return pumps_.at(&pump); }

    TunnelPumpPool& pool_;
    int poll_;
    std::shared_ptr<TunnelPump::Waker> waker_;
    CryptoHelper helper_;
    SecureChannel::ForEach forEach_ = [this](std::size_t count, const std::function<void(std::size_t)>& each) {
        helper_.forEach(count, each);
    };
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

TunnelPumpPool::TunnelPumpPool(std::size_t threads) {
    if (!eventDescriptor_.valid()) throw std::system_error(errno, std::generic_category());
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) workers_.push_back(std::make_unique<Worker>(*this));
}

TunnelPumpPool::~TunnelPumpPool() { stop(); }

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
    if (first) eventDescriptor_.wake();
}

TunnelPumpPool::Events TunnelPumpPool::takeEvents() {
    eventDescriptor_.drain();
    Events taken;
    std::lock_guard lock(eventsMutex_);
    taken.swap(events_);
    return taken;
}

}  // namespace vintrel
