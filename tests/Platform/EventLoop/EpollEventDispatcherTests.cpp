#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <glib.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/EventLoop/EpollEventDispatcher.h"

namespace vintrel {
namespace {

// Runs the loop until `done` holds, at most `milliseconds`.
bool runUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct SocketPair {
    int fds[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0); }
    ~SocketPair() {
        for (int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
    }
    void send(int end = 1) {
        const char c = 'x';
        ASSERT_EQ(::write(fds[end], &c, 1), 1);
    }
    void drain(int end = 0) {
        char buffer[64];
        while (::read(fds[end], buffer, sizeof buffer) > 0) {
        }
    }
};

// Counts what an object's own timers deliver, and runs `onTimer` inside.
class TimerTarget : public QObject {
public:
    std::vector<int> fired;
    std::function<void(int)> onTimer;

protected:
    void timerEvent(QTimerEvent* event) override {
        fired.push_back(event->timerId());
        if (onTimer) onTimer(event->timerId());
    }
};

class EpollEventDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher = qobject_cast<EpollEventDispatcher*>(QAbstractEventDispatcher::instance());
        ASSERT_NE(dispatcher, nullptr) << "the test program's main thread runs the epoll loop";
    }
    EpollEventDispatcher* dispatcher = nullptr;
};

TEST_F(EpollEventDispatcherTest, TimersOfEveryTypeFireAndRepeat) {
    for (Qt::TimerType type : {Qt::PreciseTimer, Qt::CoarseTimer, Qt::VeryCoarseTimer}) {
        SCOPED_TRACE(type);
        QTimer timer;
        timer.setTimerType(type);
        timer.setInterval(type == Qt::VeryCoarseTimer ? 1000 : 30);
        int shots = 0;
        QObject::connect(&timer, &QTimer::timeout, [&shots] { ++shots; });
        QElapsedTimer elapsed;
        elapsed.start();
        timer.start();
        ASSERT_TRUE(runUntil([&] { return shots >= 2; }, 6000));
        // Never before its time, bar a coarse timer's 5 % and a very coarse
        // one's rounding to whole seconds.
        EXPECT_GE(elapsed.elapsed(), type == Qt::VeryCoarseTimer ? 1000 : 2 * 30 * 95 / 100);
    }
}

TEST_F(EpollEventDispatcherTest, ReportsAndRemovesTimersThroughTheDispatcher) {
    // Registered with the dispatcher alone, as a thread change re-registers
    // them, so that the object's own records do not get in the way.
    TimerTarget target;
    const int coarse = dispatcher->registerTimer(500, Qt::CoarseTimer, &target);
    const int precise = dispatcher->registerTimer(200, Qt::PreciseTimer, &target);
    const auto listed = dispatcher->registeredTimers(&target);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].timerId, coarse);
    EXPECT_EQ(listed[1].interval, 200);
    EXPECT_EQ(listed[1].timerType, Qt::PreciseTimer);
    EXPECT_GT(dispatcher->remainingTime(precise), 100);
    EXPECT_LE(dispatcher->remainingTime(precise), 200);

    EXPECT_TRUE(dispatcher->unregisterTimers(&target));
    EXPECT_TRUE(dispatcher->registeredTimers(&target).isEmpty());
    EXPECT_EQ(dispatcher->remainingTime(precise), -1);
    runFor(600);
    EXPECT_TRUE(target.fired.empty());
}

TEST_F(EpollEventDispatcherTest, TimerKilledByAnEarlierHandlerInTheSamePassNeverFires) {
    TimerTarget killer;
    TimerTarget victim;
    killer.startTimer(0);
    const int doomed = victim.startTimer(0);
    // Both due in the same pass, the killer first.
    killer.onTimer = [&](int) { victim.killTimer(doomed); };
    QCoreApplication::processEvents();
    runFor(20);
    EXPECT_FALSE(killer.fired.empty());
    EXPECT_TRUE(victim.fired.empty());
    EXPECT_EQ(dispatcher->remainingTime(doomed), -1);
}

TEST_F(EpollEventDispatcherTest, TimerDeletedWithItsObjectDuringAPassNeverFires) {
    TimerTarget killer;
    auto doomed = std::make_unique<TimerTarget>();
    killer.startTimer(0);
    doomed->startTimer(0);
    killer.onTimer = [&](int) { doomed.reset(); };
    QCoreApplication::processEvents();
    EXPECT_EQ(doomed, nullptr);
    runFor(20);
}

TEST_F(EpollEventDispatcherTest, NestedLoopRunsOtherWorkButNeverItsOwnTimer) {
    TimerTarget outer;
    TimerTarget other;
    SocketPair pair;
    QSocketNotifier readable(pair.fds[0], QSocketNotifier::Read);
    int reads = 0;
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        ++reads;
        pair.drain();
    });
    int posted = 0;
    int depth = 0;
    int deepest = 0;
    outer.onTimer = [&](int id) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (outer.fired.size() == 1) {
            pair.send();
            QMetaObject::invokeMethod(&outer, [&posted] { ++posted; }, Qt::QueuedConnection);
            other.startTimer(5);
            runFor(100);
            outer.killTimer(id);
        }
        --depth;
    };
    outer.startTimer(1, Qt::PreciseTimer);
    ASSERT_TRUE(runUntil([&] { return outer.fired.size() >= 1 && depth == 0; }));
    EXPECT_EQ(deepest, 1) << "the timer fired inside its own handler";
    EXPECT_EQ(outer.fired.size(), 1U);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(posted, 1);
    EXPECT_GE(other.fired.size(), 5U);
}

TEST_F(EpollEventDispatcherTest, ReadAndWriteNotifiersShareADescriptor) {
    SocketPair pair;
    QSocketNotifier readable(pair.fds[0], QSocketNotifier::Read);
    QSocketNotifier writable(pair.fds[0], QSocketNotifier::Write);
    int reads = 0;
    int writes = 0;
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        ++reads;
        pair.drain();
    });
    QObject::connect(&writable, &QSocketNotifier::activated, [&] { ++writes; });
    ASSERT_TRUE(runUntil([&] { return writes > 0; }));
    EXPECT_EQ(reads, 0) << "nothing to read yet";

    writable.setEnabled(false);
    pair.send();
    ASSERT_TRUE(runUntil([&] { return reads == 1; }));
    const int writesBefore = writes;
    runFor(20);
    EXPECT_EQ(writes, writesBefore) << "a disabled notifier is out of the loop";
    EXPECT_EQ(reads, 1) << "level-triggered, but the data was read";

    writable.setEnabled(true);
    ASSERT_TRUE(runUntil([&] { return writes > writesBefore; }));
}

TEST_F(EpollEventDispatcherTest, NotifierDisabledOrDeletedDuringActivationNeverFires) {
    SocketPair pair;
    pair.send();
    // All three are ready in the same pass; whichever fires first disables
    // two of the others and deletes the third.
    std::unique_ptr<QSocketNotifier> notifiers[3] = {
        std::make_unique<QSocketNotifier>(pair.fds[0], QSocketNotifier::Read),
        std::make_unique<QSocketNotifier>(pair.fds[0], QSocketNotifier::Write),
        std::make_unique<QSocketNotifier>(pair.fds[1], QSocketNotifier::Write)};
    int shots = 0;
    for (int fired = 0; fired < 3; ++fired) {
        QObject::connect(notifiers[fired].get(), &QSocketNotifier::activated, [&, fired] {
            ++shots;
            for (int other = 0; other < 3; ++other) {
                if (other == fired || !notifiers[other]) continue;
                if (other == 2 || (fired == 2 && other == 1)) {
                    notifiers[other].reset();
                } else {
                    notifiers[other]->setEnabled(false);
                }
            }
        });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(shots, 1);
}

TEST_F(EpollEventDispatcherTest, HangUpWakesTheReader) {
    SocketPair pair;
    QSocketNotifier readable(pair.fds[0], QSocketNotifier::Read);
    bool sawEnd = false;
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        char c = 0;
        if (::read(pair.fds[0], &c, 1) == 0) {
            sawEnd = true;
            readable.setEnabled(false);
        }
    });
    ::close(pair.fds[1]);
    pair.fds[1] = -1;
    EXPECT_TRUE(runUntil([&] { return sawEnd; }));
}

TEST_F(EpollEventDispatcherTest, DescriptorClosedUnderItsNotifierStaysQuietAndItsNumberServesAgain) {
    SocketPair pair;
    auto stale = std::make_unique<QSocketNotifier>(pair.fds[0], QSocketNotifier::Read);
    int staleShots = 0;
    QObject::connect(stale.get(), &QSocketNotifier::activated, [&] { ++staleShots; });
    const int number = pair.fds[0];
    pair.send();
    ::close(pair.fds[0]);
    pair.fds[0] = -1;
    runFor(30);
    EXPECT_EQ(staleShots, 0);
    stale.reset();

    // The next descriptor made takes the lowest free number.
    SocketPair next;
    ASSERT_EQ(next.fds[0], number);
    QSocketNotifier fresh(next.fds[0], QSocketNotifier::Read);
    int freshShots = 0;
    QObject::connect(&fresh, &QSocketNotifier::activated, [&] {
        ++freshShots;
        next.drain();
    });
    next.send();
    EXPECT_TRUE(runUntil([&] { return freshShots == 1; }));
    EXPECT_EQ(staleShots, 0);
}

TEST_F(EpollEventDispatcherTest, NotifierOnAClosedDescriptorIsDisabled) {
    SocketPair pair;
    const int closed = pair.fds[0];
    ::close(closed);
    pair.fds[0] = -1;
    QSocketNotifier notifier(closed, QSocketNotifier::Read);
    int shots = 0;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] { ++shots; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(notifier.isEnabled());
    EXPECT_EQ(shots, 0);
}

TEST_F(EpollEventDispatcherTest, DeviceWithoutPollingIsAlwaysReady) {
    // epoll refuses them; poll() calls them always ready.
    const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    {
        QSocketNotifier notifier(file, QSocketNotifier::Read);
        int shots = 0;
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] { ++shots; });
        EXPECT_TRUE(runUntil([&] { return shots >= 3; }));
    }
    ::close(file);
}

TEST_F(EpollEventDispatcherTest, WakeUpFromAnotherThreadEndsTheWait) {
    std::thread waker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dispatcher->wakeUp();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    // No ready descriptor and no timer due soon: only the wake-up can end
    // this pass.
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(5000);
    const bool handled = dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
    waker.join();
    EXPECT_TRUE(handled);
    EXPECT_LT(elapsed.elapsed(), 4000);
}

TEST_F(EpollEventDispatcherTest, EventPostedFromAnotherThreadIsSentByTheNextPass) {
    QObject receiver;
    std::atomic<bool> delivered = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QMetaObject::invokeMethod(&receiver, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    });
    EXPECT_TRUE(runUntil([&] { return delivered.load(); }));
    poster.join();
}

TEST_F(EpollEventDispatcherTest, InterruptEndsABlockedPassAndExitEndsALoopFromAnotherThread) {
    std::thread interrupter([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        dispatcher->interrupt();
    });
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(5000);
    QElapsedTimer elapsed;
    elapsed.start();
    dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
    interrupter.join();
    EXPECT_LT(elapsed.elapsed(), 4000);

    QEventLoop loop;
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(-1); });
    std::thread quitter([&loop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loop.exit(7);
    });
    elapsed.restart();
    EXPECT_EQ(loop.exec(), 7);
    quitter.join();
    EXPECT_LT(elapsed.elapsed(), 4000);
}

// Libraries built on GLib (the Secret Service client among them) hand their
// replies to the default context from threads of their own.
TEST_F(EpollEventDispatcherTest, GlibSourcesOfTheDefaultContextRun) {
    struct Shots {
        std::atomic<int> idle = 0;
        std::atomic<int> timeout = 0;
        std::atomic<bool> onMain = true;
        QThread* main = QThread::currentThread();
    } shots;
    std::thread library([&shots] {
        GSource* idle = g_idle_source_new();
        g_source_set_callback(
            idle,
            [](gpointer data) -> gboolean {
                auto& s = *static_cast<Shots*>(data);
                s.idle = s.idle + 1;
                if (QThread::currentThread() != s.main) s.onMain = false;
                return G_SOURCE_REMOVE;
            },
            &shots, nullptr);
        g_source_attach(idle, nullptr);
        g_source_unref(idle);
    });
    library.join();
    g_timeout_add(
        30,
        [](gpointer data) -> gboolean {
            auto& s = *static_cast<Shots*>(data);
            s.timeout = s.timeout + 1;
            return s.timeout < 2 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        &shots);
    // Nothing of Qt's is due before the guard: only GLib's own wake-up and
    // timeout end the waits.
    QTimer guard;
    guard.start(5000);
    QElapsedTimer elapsed;
    elapsed.start();
    while ((shots.idle < 1 || shots.timeout < 2) && elapsed.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_EQ(shots.idle, 1);
    EXPECT_EQ(shots.timeout, 2);
    EXPECT_TRUE(shots.onMain);
    EXPECT_GE(elapsed.elapsed(), 55) << "the timeout keeps its interval";
}

TEST_F(EpollEventDispatcherTest, WorkerThreadsKeepQtsOwnLoop) {
    QThread worker;
    QObject inWorker;
    inWorker.moveToThread(&worker);
    worker.start();
    bool runsQtsOwn = false;
    QMetaObject::invokeMethod(
        &inWorker,
        [&runsQtsOwn] {
            QAbstractEventDispatcher* own = QAbstractEventDispatcher::instance();
            runsQtsOwn = own && !qobject_cast<EpollEventDispatcher*>(own);
        },
        Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    EXPECT_TRUE(runsQtsOwn);
}

}  // namespace
}  // namespace vintrel
