#include "Platform/EventLoop/EpollEventDispatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimerEvent>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>

#include <glib.h>
#include <poll.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <utility>

namespace vintrel {

namespace {

constexpr quint64 wakeUpTag = ~quint64{0};
constexpr quint64 glibTag = ~quint64{0} - 1;
constexpr int readyBatch = 256;

// What wakes each kind of notifier, as poll() reports it: a hang-up or an
// error wakes them all, or a descriptor in that state would wake the loop
// forever with nobody to read it.
constexpr quint32 wakesRead = EPOLLIN | EPOLLHUP | EPOLLERR;
constexpr quint32 wakesWrite = EPOLLOUT | EPOLLHUP | EPOLLERR;
constexpr quint32 wakesException = EPOLLPRI | EPOLLHUP | EPOLLERR;
constexpr quint32 wakes[3] = {wakesRead, wakesWrite, wakesException};
constexpr quint32 interest[3] = {EPOLLIN, EPOLLOUT, EPOLLPRI};
const char* const typeNames[3] = {"Read", "Write", "Exception"};

qint64 monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

quint64 tagOf(int fd, quint32 generation) { return (quint64{generation} << 32) | static_cast<quint32>(fd); }

bool unsetsNoGlib = false;

}  // namespace

// GLib's default context, iterated by hand: prepare and query before the
// wait, its descriptors watched through an epoll set of their own that sits
// in the main one, check and dispatch after.
struct EpollEventDispatcher::Glib {
    GMainContext* context = g_main_context_default();
    bool owned = false;
    bool prepared = false;
    gint priority = 0;
    int epoll = epoll_create1(EPOLL_CLOEXEC);
    std::vector<GPollFD> fds;
    std::vector<GPollFD> watched;

    ~Glib() {
        if (owned) g_main_context_release(context);
        if (epoll >= 0) ::close(epoll);
    }

    void watch() {
        const auto same = [](const GPollFD& a, const GPollFD& b) { return a.fd == b.fd && a.events == b.events; };
        if (std::equal(fds.begin(), fds.end(), watched.begin(), watched.end(), same)) return;
        for (const GPollFD& old : watched) epoll_ctl(epoll, EPOLL_CTL_DEL, old.fd, nullptr);
        for (const GPollFD& wanted : fds) {
            epoll_event event{};
            // GLib's condition bits are poll()'s, and epoll's match them.
            for (const GPollFD& same_fd : fds) {
                if (same_fd.fd == wanted.fd) event.events |= same_fd.events;
            }
            event.data.fd = wanted.fd;
            epoll_ctl(epoll, EPOLL_CTL_ADD, wanted.fd, &event);
        }
        watched = fds;
    }
};

EpollEventDispatcher::EpollEventDispatcher(QObject* parent)
    : QAbstractEventDispatcher(parent),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      wakeOnlyEpoll_(epoll_create1(EPOLL_CLOEXEC)),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = wakeUpTag;
    if (epoll_ < 0 || wakeOnlyEpoll_ < 0 || wakeFd_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &wake) != 0 ||
        epoll_ctl(wakeOnlyEpoll_, EPOLL_CTL_ADD, wakeFd_, &wake) != 0) {
        // Without them no loop can run: this happens only when the process is
        // out of descriptors before it has started.
        qFatal("The event loop could not be set up: %s", strerror(errno));
    }
    glib_ = std::make_unique<Glib>();
    epoll_event glib{};
    glib.events = EPOLLIN;
    glib.data.u64 = glibTag;
    if (glib_->epoll < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, glib_->epoll, &glib) != 0) {
        qFatal("The event loop could not be set up: %s", strerror(errno));
    }
}

EpollEventDispatcher::~EpollEventDispatcher() {
    for (int fd : {epoll_, wakeOnlyEpoll_, wakeFd_}) {
        if (fd >= 0) ::close(fd);
    }
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
    interrupted_.store(false, std::memory_order_relaxed);
    emit awake();
    QCoreApplication::sendPostedEvents();

    for (const int fd : std::exchange(invalid_, {})) {
        for (int type = 0; type < 3; ++type) {
            // Looked up each time: disabling the last notifier forgets the descriptor.
            const auto found = watches_.find(fd);
            if (found == watches_.end()) break;
            if (QSocketNotifier* notifier = found->second.notifiers[type]) {
                qWarning("QSocketNotifier: Invalid socket %d and type '%s', disabling...", fd, typeNames[type]);
                notifier->setEnabled(false);
            }
        }
    }

    const bool withNotifiers = !flags.testFlag(QEventLoop::ExcludeSocketNotifiers);
    const bool canWait = flags.testFlag(QEventLoop::WaitForMoreEvents) && !interrupted_.load(std::memory_order_relaxed);
    if (canWait) emit aboutToBlock();
    if (interrupted_.load(std::memory_order_relaxed)) return false;

    epoll_event ready[readyBatch];
    int timeout = waitMs(flags, canWait && (!withNotifiers || alwaysReady_.empty()));
    if (const int glibTimeout = prepareGlib(); glibTimeout >= 0 && (timeout < 0 || glibTimeout < timeout)) {
        timeout = glibTimeout;
    }
    int count = epoll_wait(withNotifiers ? epoll_ : wakeOnlyEpoll_, ready, readyBatch, timeout);
    if (count < 0) {
        if (errno != EINTR) qErrnoWarning("epoll_wait");
        count = 0;
    }

    // Before any handler of ours runs, so that GLib checks the very
    // descriptors it asked for. Its set is in the wait only with the notifiers.
    bool glibReady = !withNotifiers;
    for (int i = 0; i < count && !glibReady; ++i) glibReady = ready[i].data.u64 == glibTag;
    int handled = dispatchGlib(glibReady);
    for (int i = 0; i < count; ++i) {
        const quint64 tag = ready[i].data.u64;
        if (tag == wakeUpTag) {
            handled += drainWakeUps();
        } else if (tag != glibTag) {
            markReady(static_cast<int>(static_cast<quint32>(tag)), static_cast<quint32>(tag >> 32), ready[i].events);
        }
    }
    if (withNotifiers) {
        for (const int fd : alwaysReady_) markReady(fd, watches_.at(fd).generation, EPOLLIN | EPOLLOUT);
        handled += activateNotifiers();
    }
    if (!flags.testFlag(QEventLoop::X11ExcludeTimers)) handled += activateTimers();
    handled += sendWindowSystemEvents(flags);
    return handled > 0;
}

int EpollEventDispatcher::waitMs(QEventLoop::ProcessEventsFlags flags, bool canWait) const {
    if (!canWait) return 0;
    if (flags.testFlag(QEventLoop::X11ExcludeTimers)) return -1;
    const std::optional<qint64> first = timers_.untilFirst(monotonicNow());
    if (!first) return -1;
    // Rounded up: waking before the deadline would only wait again.
    return static_cast<int>(std::min<qint64>((*first + 999'999) / 1'000'000, INT_MAX));
}

int EpollEventDispatcher::prepareGlib() {
    Glib& glib = *glib_;
    // Another thread running the default context keeps it to itself.
    if (!glib.owned) glib.owned = g_main_context_acquire(glib.context);
    if (!glib.owned) return -1;
    const bool ready = g_main_context_prepare(glib.context, &glib.priority);
    gint timeout = -1;
    glib.fds.resize(std::max<std::size_t>(glib.fds.size(), 4));
    gint count = g_main_context_query(glib.context, glib.priority, &timeout, glib.fds.data(),
                                      static_cast<gint>(glib.fds.size()));
    if (count > static_cast<gint>(glib.fds.size())) {
        glib.fds.resize(static_cast<std::size_t>(count));
        count = g_main_context_query(glib.context, glib.priority, &timeout, glib.fds.data(), count);
    }
    glib.fds.resize(static_cast<std::size_t>(count));
    glib.watch();
    glib.prepared = true;
    return ready ? 0 : timeout;
}

bool EpollEventDispatcher::dispatchGlib(bool maybeReady) {
    Glib& glib = *glib_;
    if (!std::exchange(glib.prepared, false)) return false;
    // A handful of descriptors: asking poll() for their states costs less
    // than reading them back from the epoll set, and is needed only when
    // that set said one of them is ready.
    if (maybeReady && !glib.fds.empty()) {
        ::poll(reinterpret_cast<pollfd*>(glib.fds.data()), glib.fds.size(), 0);
    } else {
        for (GPollFD& fd : glib.fds) fd.revents = 0;
    }
    if (!g_main_context_check(glib.context, glib.priority, glib.fds.data(), static_cast<gint>(glib.fds.size()))) {
        return false;
    }
    g_main_context_dispatch(glib.context);
    return true;
}

bool EpollEventDispatcher::drainWakeUps() {
    eventfd_t wakeUps = 0;
    eventfd_read(wakeFd_, &wakeUps);
    // Cleared after the read: a wake-up between the two is not lost, since
    // what it announces (a posted event, a window system event, an exit) is
    // queued before it and this pass or the next one's start handles it.
    wakeUpPending_.store(false, std::memory_order_release);
    return true;
}

void EpollEventDispatcher::wakeUp() {
    if (!wakeUpPending_.exchange(true, std::memory_order_acq_rel)) eventfd_write(wakeFd_, 1);
}

void EpollEventDispatcher::interrupt() {
    interrupted_.store(true, std::memory_order_relaxed);
    wakeUp();
}

bool EpollEventDispatcher::sendWindowSystemEvents(QEventLoop::ProcessEventsFlags flags) {
    if (windowSystem_ == WindowSystem::unknown) findWindowSystem();
    if (windowSystem_ != WindowSystem::present) return false;
    if (!platformEvents_) return QWindowSystemInterface::sendWindowSystemEvents(flags);
    // Never waits there, and leaves descriptors and timers to this loop; it
    // sends the window system's events itself once it has queued them.
    const QEventLoop::ProcessEventsFlags only = QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers |
                                                (flags & QEventLoop::ExcludeUserInputEvents);
    return platformEvents_->processEvents(only);
}

void EpollEventDispatcher::setUnsetsNoGlib() { unsetsNoGlib = true; }

void EpollEventDispatcher::findWindowSystem() {
    if (!QCoreApplication::instance()) return;
    windowSystem_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? WindowSystem::present
                                                                                : WindowSystem::absent;
    if (windowSystem_ == WindowSystem::present && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration()) {
            platformEvents_.reset(integration->createEventDispatcher());
        }
    }
    // Removing a variable shifts the environment in place, which a reader on
    // another thread survives; adding one could move it.
    if (std::exchange(unsetsNoGlib, false)) qunsetenv("QT_NO_GLIB");
}

// ---- socket notifiers

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier) {
    const int fd = static_cast<int>(notifier->socket());
    const int type = notifier->type();
    if (fd < 0 || type < 0 || type > 2) {
        qWarning("QSocketNotifier: Internal error");
        return;
    }
    if (notifier->thread() != thread() || thread() != QThread::currentThread()) {
        qWarning("QSocketNotifier: socket notifiers cannot be enabled from another thread");
        return;
    }
    const auto [found, added] = watches_.try_emplace(fd);
    Watch& watch = found->second;
    if (added) watch.generation = ++generations_;
    if (watch.notifiers[type] && watch.notifiers[type] != notifier) {
        qWarning("QSocketNotifier: Multiple socket notifiers for same socket %d and type %s", fd, typeNames[type]);
    }
    watch.notifiers[type] = notifier;
    updateInterest(fd, watch);
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier) {
    const int fd = static_cast<int>(notifier->socket());
    const int type = notifier->type();
    const auto found = watches_.find(fd);
    if (found == watches_.end() || type < 0 || type > 2 || found->second.notifiers[type] != notifier) return;
    Watch& watch = found->second;
    watch.notifiers[type] = nullptr;
    // A notifier disabled or deleted while others are activated never fires
    // afterwards.
    watch.pending &= static_cast<quint8>(~(1u << type));
    if (watch.notifiers[0] || watch.notifiers[1] || watch.notifiers[2]) {
        updateInterest(fd, watch);
        return;
    }
    // The descriptor may be closed already; the kernel then dropped it itself.
    if (watch.mode == Watch::Mode::epoll) epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    alwaysReady_.erase(std::remove(alwaysReady_.begin(), alwaysReady_.end(), fd), alwaysReady_.end());
    invalid_.erase(std::remove(invalid_.begin(), invalid_.end(), fd), invalid_.end());
    watches_.erase(found);
}

void EpollEventDispatcher::updateInterest(int fd, Watch& watch) {
    epoll_event event{};
    for (int type = 0; type < 3; ++type) {
        if (watch.notifiers[type]) event.events |= interest[type];
    }
    event.data.u64 = tagOf(fd, watch.generation);
    if (watch.mode == Watch::Mode::alwaysReady) return;
    // A descriptor closed and opened again under the same number is no longer
    // in the epoll set: it is added afresh.
    if (watch.mode == Watch::Mode::epoll && epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event) == 0) return;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0 ||
        (errno == EEXIST && epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event) == 0)) {
        watch.mode = Watch::Mode::epoll;
    } else if (errno == EPERM) {
        watch.mode = Watch::Mode::alwaysReady;
        alwaysReady_.push_back(fd);
    } else {
        watch.mode = Watch::Mode::unwatched;
        if (std::find(invalid_.begin(), invalid_.end(), fd) == invalid_.end()) invalid_.push_back(fd);
    }
}

void EpollEventDispatcher::markReady(int fd, quint32 generation, quint32 events) {
    const auto found = watches_.find(fd);
    // An event for a descriptor unregistered since, or for an earlier one
    // under the same number, is stale.
    if (found == watches_.end() || found->second.generation != generation) return;
    Watch& watch = found->second;
    for (int type = 0; type < 3; ++type) {
        const auto bit = static_cast<quint8>(1u << type);
        if (!watch.notifiers[type] || !(events & wakes[type]) || (watch.pending & bit)) continue;
        watch.pending |= bit;
        pending_.push_back({fd, type, generation});
    }
}

int EpollEventDispatcher::activateNotifiers() {
    int activated = 0;
    // A nested loop started by a handler carries on with this same queue, so
    // each marked notifier still fires once.
    while (!pending_.empty()) {
        const Pending next = pending_.front();
        pending_.pop_front();
        const auto found = watches_.find(next.fd);
        if (found == watches_.end() || found->second.generation != next.generation) continue;
        const auto bit = static_cast<quint8>(1u << next.type);
        if (!(found->second.pending & bit)) continue;
        found->second.pending &= static_cast<quint8>(~bit);
        QSocketNotifier* notifier = found->second.notifiers[next.type];
        if (!notifier) continue;
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
        ++activated;
    }
    return activated;
}

// ---- timers

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) {
    if (timerId < 1 || interval < 0 || !object) {
        qWarning("QEventDispatcher::registerTimer: invalid arguments");
        return;
    }
    if (object->thread() != thread() || thread() != QThread::currentThread()) {
        qWarning("QObject::startTimer: timers cannot be started from another thread");
        return;
    }
    timers_.add(timerId, interval, timerType, object, monotonicNow());
}

bool EpollEventDispatcher::unregisterTimer(int timerId) { return timers_.remove(timerId); }

bool EpollEventDispatcher::unregisterTimers(QObject* object) { return timers_.removeAll(object); }

QList<QAbstractEventDispatcher::TimerInfo> EpollEventDispatcher::registeredTimers(QObject* object) const {
    return timers_.timersOf(object);
}

int EpollEventDispatcher::remainingTime(int timerId) { return timers_.remainingMs(timerId, monotonicNow()); }

int EpollEventDispatcher::activateTimers() {
    if (timers_.empty()) return 0;
    // A nested pass appends its own due timers after these and takes them
    // off again before this pass goes on.
    const std::size_t from = due_.size();
    timers_.takeDue(monotonicNow(), due_);
    int fired = 0;
    for (std::size_t i = from; i < due_.size(); ++i) {
        const LoopTimers::Due due = due_[i];
        if (!timers_.enter(due)) continue;
        QTimerEvent event(due.id);
        QCoreApplication::sendEvent(due.object, &event);
        timers_.leave(due);
        fired += due.counts;
    }
    due_.resize(from);
    return fired;
}

}  // namespace vintrel
