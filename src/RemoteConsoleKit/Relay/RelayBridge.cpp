#include "RemoteConsoleKit/Relay/RelayBridge.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "RemoteConsoleKit/Relay/RelayTransport.h"
#include "RemoteProtocol/Messages/Framing.h"
#include "VintrelCore/Utilities/WakeDescriptor.h"
#include "VintrelLive/OneShotGate.h"

namespace vintrel {

namespace {

constexpr std::size_t frameHeaderSize = 4;
// What one read from the pair takes at most, beside a frame begun before.
constexpr std::size_t bridgeReadRoom = 256 * 1024;
constexpr int bridgeLingerMilliseconds = 5000;

std::uint32_t frameLengthAt(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// Deleted from its thread's event loop, never inside its own signal.
struct DeleteBridgeLater {
    void operator()(QObject* object) const {
        if (object) object->deleteLater();
    }
};

// One relay socket and its end of the pair, on a bridge thread.
class Bridge : public std::enable_shared_from_this<Bridge> {
public:
    Bridge(int descriptor, std::shared_ptr<WebSocketConnection> socket)
        : descriptor_(descriptor), relay_(std::make_shared<RelayTransport>(std::move(socket))) {}
    ~Bridge() {
        // Off before its descriptor closes, though deleted only later.
        if (notifier_) notifier_->setEnabled(false);
        notifier_.reset();
        if (poll_ >= 0) ::close(poll_);
        ::close(descriptor_);
    }
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // On the bridge thread: both ways start.
    void run() {
        poll_ = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event interest{};
        interest.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        if (poll_ < 0 || ::epoll_ctl(poll_, EPOLL_CTL_ADD, descriptor_, &interest) != 0) {
            relay_->close();
            return;
        }
        notifier_.reset(new QSocketNotifier(static_cast<qintptr>(poll_), QSocketNotifier::Read));
        // The notifier is deleted later than the bridge, so it only reaches a bridge still alive.
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [weak = weak_from_this()] {
            if (const auto bridge = weak.lock()) bridge->takeEvents();
        });
        carryUp(shared_from_this());
        carryDown(shared_from_this());
    }

private:
    void takeEvents() {
        std::array<epoll_event, 4> events{};
        const int count = ::epoll_wait(poll_, events.data(), static_cast<int>(events.size()), 0);
        std::uint32_t seen = 0;
        for (int i = 0; i < count; ++i) seen |= events[static_cast<std::size_t>(i)].events;
        if ((seen & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0 && !hungUp_) {
            hungUp_ = true;
            // A relay that stops taking what was written must not hold the
            // socket open for ever.
            QTimer::singleShot(bridgeLingerMilliseconds, notifier_.get(), [weak = weak_from_this()] {
                if (const auto bridge = weak.lock()) bridge->relay_->close();
            });
        }
        if ((seen & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
            if (auto waiter = std::exchange(readWaiter_, std::nullopt)) waiter->open(true);
        }
        if ((seen & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0) {
            if (auto waiter = std::exchange(writeWaiter_, std::nullopt)) waiter->open(true);
        }
    }

    // Resumes once the pair's end may have changed as asked; the edge comes
    // after the call that found it blocked.
    QCoro::Task<> ready(std::optional<OneShotGate<bool>>& slot) {
        OneShotGate<bool> gate;
        slot = gate;
        co_await gate;
    }

    // The next whole frame read from the pair; nothing while it is incomplete.
    std::optional<Bytes> takeFrame() {
        const std::size_t held = up_.size() - upBegin_;
        if (held < frameHeaderSize) return std::nullopt;
        const std::uint32_t length = frameLengthAt(up_.data() + upBegin_);
        if (length > Framing::maximumFrameSize) {
            broken_ = true;
            return std::nullopt;
        }
        if (held < frameHeaderSize + length) return std::nullopt;
        const auto from = up_.begin() + static_cast<std::ptrdiff_t>(upBegin_);
        Bytes frame(from, from + static_cast<std::ptrdiff_t>(frameHeaderSize + length));
        upBegin_ += frameHeaderSize + length;
        return frame;
    }

    enum class Read { bytes, nothingYet, ended };

    Read readSome() {
        up_.erase(up_.begin(), up_.begin() + static_cast<std::ptrdiff_t>(upBegin_));
        upBegin_ = 0;
        const std::size_t held = up_.size();
        std::size_t room = bridgeReadRoom;
        if (held >= frameHeaderSize) room = std::max(room, frameHeaderSize + frameLengthAt(up_.data()) - held);
        up_.resize(held + room);
        ssize_t count = 0;
        do {
            count = ::recv(descriptor_, up_.data() + held, room, 0);
        } while (count < 0 && errno == EINTR);
        up_.resize(held + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        if (count > 0) return Read::bytes;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Read::nothingYet;
        return Read::ended;
    }

    // The pair to the relay, frame by frame, each taken by the socket before
    // the next is read; the end of the pair's stream closes the socket.
    // The bridge is kept alive by its two ways.
    QCoro::Task<> carryUp(std::shared_ptr<Bridge> /*kept*/) {
        try {
            for (;;) {
                while (std::optional<Bytes> frame = takeFrame()) co_await relay_->send(std::move(*frame));
                if (broken_) break;
                const Read read = readSome();
                if (read == Read::ended) break;
                if (read == Read::nothingYet) co_await ready(readWaiter_);
            }
        } catch (...) {
            // The socket ended or was closed; the other way finds out too.
        }
        relay_->close();
    }

    // The relay to the pair, message by message; the socket's end, however
    // it came, ends the pair's stream after every byte before it.
    QCoro::Task<> carryDown(std::shared_ptr<Bridge> /*kept*/) {
        for (bool open = true; open;) {
            std::optional<Bytes> bytes;
            try {
                bytes = co_await relay_->receive();
            } catch (...) {
            }
            if (!bytes) break;
            for (std::size_t offset = 0; offset < bytes->size();) {
                const ssize_t count =
                    ::send(descriptor_, bytes->data() + offset, bytes->size() - offset, MSG_NOSIGNAL);
                if (count > 0) {
                    offset += static_cast<std::size_t>(count);
                } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    co_await ready(writeWaiter_);
                } else if (count < 0 && errno == EINTR) {
                    continue;
                } else {
                    // The other end is gone; so is the point of going on.
                    relay_->close();
                    open = false;
                    break;
                }
            }
        }
        ::shutdown(descriptor_, SHUT_WR);
    }

    int descriptor_;
    int poll_ = -1;
    std::shared_ptr<RelayTransport> relay_;
    std::unique_ptr<QSocketNotifier, DeleteBridgeLater> notifier_;
    // Read from the pair, not yet sent: whole frames from upBegin_ on, then
    // the start of the next.
    std::vector<std::uint8_t> up_;
    std::size_t upBegin_ = 0;
    bool broken_ = false;  // a frame header no peer may send
    bool hungUp_ = false;
    std::optional<OneShotGate<bool>> readWaiter_;
    std::optional<OneShotGate<bool>> writeWaiter_;
};

// A bridge thread. Bridges arrive through a queue of its own, under a lock,
// so that everything the main thread did to a socket before it moved is
// seen by the thread that goes on with it. The thread is woken through a
// descriptor of its own rather than a call posted to it: a posted call is
// made on the main thread and run on this one with nothing but the event
// queue's own lock between them, which ThreadSanitizer cannot see, so it
// reported a hand-off to a thread just started as a race.
struct Lane {
    QThread thread;
    QObject* context = new QObject;
    WakeDescriptor wakeUp;
    std::mutex mutex;
    std::condition_variable startedSignal;
    bool started = false;
    std::vector<std::shared_ptr<Bridge>> arriving;

    Lane() {
        thread.setObjectName(QStringLiteral("relay bridge"));
        context->moveToThread(&thread);
        // Runs on the new thread, so the notifier and its call are made
        // there and never cross threads.
        QObject::connect(&thread, &QThread::started, [this] {
            if (wakeUp.valid()) {
                auto* notifier = new QSocketNotifier(static_cast<qintptr>(wakeUp.get()), QSocketNotifier::Read, context);
                QObject::connect(notifier, &QSocketNotifier::activated, context, [this] { takeArrivals(); });
            }
            std::lock_guard lock(mutex);
            started = true;
            startedSignal.notify_one();
        });
        // The context and its notifier end on their own thread too, after
        // its event loop.
        QObject::connect(&thread, &QThread::finished, [this] { delete std::exchange(context, nullptr); });
        thread.start();
        std::unique_lock lock(mutex);
        startedSignal.wait(lock, [this] { return started; });
    }
    ~Lane() {
        thread.quit();
        thread.wait();
    }
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    bool usable() const { return wakeUp.valid(); }

    void take(std::shared_ptr<Bridge> bridge) {
        {
            std::lock_guard lock(mutex);
            arriving.push_back(std::move(bridge));
        }
        wakeUp.wake();
    }

private:
    // On the bridge thread.
    void takeArrivals() {
        wakeUp.drain();
        std::vector<std::shared_ptr<Bridge>> arrived;
        {
            std::lock_guard lock(mutex);
            arrived.swap(arriving);
        }
        for (const auto& bridge : arrived) bridge->run();
    }
};

// Main thread only: started on first use, one per core up to four (a
// stream's TLS takes about a core at full speed), and stopped with the
// application.
std::vector<std::unique_ptr<Lane>>& lanes() {
    static std::vector<std::unique_ptr<Lane>> all;
    return all;
}

std::size_t nextLane = 0;

Lane& pickLane() {
    auto& all = lanes();
    if (all.empty()) {
        const std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
        for (std::size_t i = 0; i < count; ++i) all.push_back(std::make_unique<Lane>());
        qAddPostRoutine([] { lanes().clear(); });
    }
    return *all[nextLane++ % all.size()];
}

}  // namespace

std::optional<int> RelayBridge::start(std::shared_ptr<WebSocketConnection>& socket) {
    if (!socket || QCoreApplication::instance() == nullptr) return std::nullopt;
    std::array<int, 2> pair{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair.data()) != 0) return std::nullopt;
    Lane& lane = pickLane();
    if (!lane.usable() || !socket->moveToThread(&lane.thread)) {
        ::close(pair[0]);
        ::close(pair[1]);
        return std::nullopt;
    }
    lane.take(std::make_shared<Bridge>(pair[1], std::exchange(socket, nullptr)));
    return pair[0];
}

}  // namespace vintrel
