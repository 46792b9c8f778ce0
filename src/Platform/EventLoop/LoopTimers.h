#pragma once

#include <QAbstractEventDispatcher>
#include <QList>

#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

class QObject;

namespace vintrel {

// The timers of one event loop, ordered by when they are next due, so that a
// pass of the loop touches only the timers that are due: the cost of a
// wake-up does not grow with the number of timers waiting.
//
// Times are nanoseconds on the monotonic clock, passed in by the caller.
// Precise timers keep their exact interval. Coarse timers land on a round
// boundary within 5 % of their interval, so that many timers of one pace wake
// the loop together; from 20 s on, and for very coarse timers, they fall on
// whole seconds. Coarse timers of 20 ms or less are precise.
class LoopTimers final {
public:
    // One due timer, as handed out by takeDue(); it is still the same timer
    // while `pass` matches, even if its id was freed and reused meanwhile.
    struct Due {
        int id = 0;
        QObject* object = nullptr;
        quint64 pass = 0;
        bool counts = false;  // zero-interval timers are not counted as events
    };

    void add(int id, qint64 intervalMs, Qt::TimerType type, QObject* object, qint64 now);
    bool remove(int id);
    bool removeAll(QObject* object);
    QList<QAbstractEventDispatcher::TimerInfo> timersOf(QObject* object) const;
    // Milliseconds until the timer is due, 0 when it is, -1 for no such timer.
    int remainingMs(int id, qint64 now) const;
    // Nanoseconds until the first timer is due (0 when one is); none without timers.
    std::optional<qint64> untilFirst(qint64 now) const;
    bool empty() const { return entries_.empty(); }

    // Every timer due at `now`, in the order they fell due, each moved on to
    // its next deadline. A timer whose handler is running is moved on but not
    // handed out: a nested event loop never fires it inside itself.
    void takeDue(qint64 now, std::vector<Due>& due);
    // Marks the handler of a due timer as running; false when the timer was
    // removed or handed out again by a nested pass since, and must not fire.
    bool enter(const Due& due);
    void leave(const Due& due);

private:
    struct Entry {
        QObject* object = nullptr;
        qint64 intervalMs = 0;
        Qt::TimerType type = Qt::CoarseTimer;  // as asked for, which timersOf() reports
        Qt::TimerType kept = Qt::CoarseTimer;  // as it is kept, which never changes
        qint64 nominal = 0;  // the deadline before rounding, so rounding never drifts
        std::multimap<qint64, int>::iterator slot;
        quint64 pass = 0;
        bool running = false;
    };

    void schedule(Entry& entry, int id, qint64 nominal);
    qint64 nextNominal(const Entry& entry, qint64 now) const;
    void forget(int id, const Entry& entry);

    std::unordered_map<int, Entry> entries_;
    std::multimap<qint64, int> queue_;
    std::unordered_map<QObject*, std::vector<int>> byObject_;
    quint64 passes_ = 0;
};

}  // namespace vintrel
