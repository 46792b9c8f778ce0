#pragma once

#include <QAbstractEventDispatcher>

#include <atomic>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/EventLoop/LoopTimers.h"

namespace vintrel {

// The main thread's event loop on Linux epoll. With a socket per Mac the
// console watches thousands of descriptors, and the loop wakes thousands of
// times a second; a loop that hands every descriptor to poll() on each
// wake-up spends its time walking idle sockets. Here the kernel keeps the
// interest list: a pass costs what is ready and what is due, not what is
// registered.
//
// One level-triggered epoll entry per descriptor carries its read, write and
// exception notifiers together. An eventfd wakes the loop from any thread.
// Each pass sends the posted events, waits, activates the ready notifiers and
// the due timers, and, in a GUI application, delivers the window system's
// events.
//
// Most platform plug-ins queue their events where any dispatcher can send
// them. The X11 one does not: a reader thread of its own queues the X
// events, and only the dispatcher the plug-in makes turns them into Qt
// events. On X11 the loop keeps that dispatcher beside it and lets it do
// exactly that, without waiting, once a pass; the descriptors and timers stay
// here.
//
// GLib's default context runs inside each pass too: libraries the console
// loads (the Secret Service client behind the key store among them) post
// their replies there, and Qt's own loop on this desktop is GLib's. It holds
// a handful of descriptors, so its share of a pass stays constant.
class EpollEventDispatcher final : public QAbstractEventDispatcher {
    Q_OBJECT

public:
    explicit EpollEventDispatcher(QObject* parent = nullptr);
    ~EpollEventDispatcher() override;

    // The environment holds QT_NO_GLIB only for the X11 plug-in's sake; it
    // is taken away once the window system is known, so that the programs
    // the console starts do not inherit it.
    static void setUnsetsNoGlib();

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;

    using QAbstractEventDispatcher::registerTimer;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

private:
    struct Watch {
        QSocketNotifier* notifiers[3] = {nullptr, nullptr, nullptr};
        quint32 generation = 0;
        quint8 pending = 0;  // the notifiers marked in this activation, one bit per type
        // Regular files and devices such as /dev/null cannot go into epoll;
        // poll() calls them always ready, and so does this loop.
        enum class Mode : quint8 { unwatched, epoll, alwaysReady } mode = Mode::unwatched;
    };
    struct Pending {
        int fd;
        int type;
        quint32 generation;
    };

    void updateInterest(int fd, Watch& watch);
    int waitMs(QEventLoop::ProcessEventsFlags flags, bool canWait) const;
    bool drainWakeUps();
    void markReady(int fd, quint32 generation, quint32 events);
    int activateNotifiers();
    int activateTimers();
    bool sendWindowSystemEvents(QEventLoop::ProcessEventsFlags flags);
    void findWindowSystem();
    struct Glib;
    int prepareGlib();
    bool dispatchGlib(bool maybeReady);

    int epoll_ = -1;
    // Watches the eventfd alone, for passes that leave socket notifiers out.
    int wakeOnlyEpoll_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> wakeUpPending_{false};
    std::atomic<bool> interrupted_{false};
    std::unordered_map<int, Watch> watches_;
    std::vector<int> alwaysReady_;
    // Descriptors that are not open: disabled, with a warning, on the next pass.
    std::vector<int> invalid_;
    std::deque<Pending> pending_;
    LoopTimers timers_;
    std::vector<LoopTimers::Due> due_;
    quint32 generations_ = 0;
    std::unique_ptr<Glib> glib_;
    enum class WindowSystem { unknown, absent, present } windowSystem_ = WindowSystem::unknown;
    // The X11 plug-in's own dispatcher, which alone reads its event queue.
    std::unique_ptr<QAbstractEventDispatcher> platformEvents_;
};

}  // namespace vintrel
