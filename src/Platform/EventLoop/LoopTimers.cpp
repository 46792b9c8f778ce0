/*
 * Keeps each timer under its id with an iterator to its slot in a multimap sorted by deadline, and
 * lists the ids of each object. The three containers must change together, so timers come in
 * through add() and go out through remove(). takeDue() requeues the due timers and stamps those it
 * hands out with a pass number. The caller then brackets each handler with enter() and leave(),
 * and skips it when enter() refuses.
 */
#include "Platform/EventLoop/LoopTimers.h"

#include <algorithm>
#include <array>
#include <climits>

namespace vintrel {

namespace {

constexpr qint64 nsPerMs = 1'000'000;
constexpr qint64 nsPerSecond = 1'000'000'000;

// How a timer is really kept: coarse timers too short for 5 % to matter are
// precise, and those long enough for 5 % to pass a second go by whole seconds.
Qt::TimerType keptAs(Qt::TimerType type, qint64 intervalMs) {
    if (type == Qt::CoarseTimer && intervalMs <= 20) return Qt::PreciseTimer;
    if (type == Qt::CoarseTimer && intervalMs >= 20'000) return Qt::VeryCoarseTimer;
    // Under half a second, whole seconds would round the interval to nothing.
    if (type == Qt::VeryCoarseTimer && intervalMs < 500) return Qt::PreciseTimer;
    return type;
}

// Rounds half up: 1,499 ms gives 1 s and 1,500 ms gives 2 s. keptAs() makes anything under 500 ms
// precise, so a very coarse timer never gets an interval of zero.
qint64 wholeSeconds(qint64 intervalMs) { return (intervalMs + 500) / 1000; }

qint64 nearestSecond(qint64 time) { return (time + nsPerSecond / 2) / nsPerSecond * nsPerSecond; }

// The deadline moved to the roundest boundary within 5 % of the interval.
qint64 coarseDeadline(qint64 nominal, qint64 intervalMs) {
    // Must stay in descending order, since the search takes the first step that is at most a tenth
    // of the interval; rounding to the nearest step then moves the deadline by at most a
    // twentieth. For 300 ms the step is 25 ms, and a nominal 1,010 ms becomes 1,000 ms.
    static constexpr std::array<qint64, 10> boundaries{1000, 500, 250, 100, 50, 25, 10, 5, 2, 1};
    const auto fits = std::find_if(boundaries.begin(), boundaries.end(),
                                   [intervalMs](qint64 boundary) { return boundary * 10 <= intervalMs; });
    const qint64 step = (fits == boundaries.end() ? 1 : *fits) * nsPerMs;
    return (nominal + step / 2) / step * step;
}

}  // namespace

void LoopTimers::add(int id, qint64 intervalMs, Qt::TimerType type, QObject* object, qint64 now) {
    remove(id);
    Entry& entry = entries_[id];
    entry.object = object;
    entry.intervalMs = std::max<qint64>(intervalMs, 0);
    entry.type = type;
    entry.kept = keptAs(type, entry.intervalMs);
    qint64 nominal = now + entry.intervalMs * nsPerMs;
    if (entry.kept == Qt::VeryCoarseTimer) {
        // Start and interval are rounded separately: at 10.6 s, an interval of 2,400 ms gives 11 s
        // + 2 s, so the timer is due at 13 s.
        nominal = nearestSecond(now) + wholeSeconds(entry.intervalMs) * nsPerSecond;
    }
    // end() stands for not queued yet, so schedule() has nothing to erase.
    entry.slot = queue_.end();
    schedule(entry, id, nominal);
    byObject_[object].push_back(id);
}

void LoopTimers::schedule(Entry& entry, int id, qint64 nominal) {
    if (entry.slot != queue_.end()) queue_.erase(entry.slot);
    entry.nominal = nominal;
    const qint64 due = entry.kept == Qt::CoarseTimer
                           ? coarseDeadline(nominal, entry.intervalMs)
                           : nominal;
    entry.slot = queue_.emplace(due, id);
}

qint64 LoopTimers::nextNominal(const Entry& entry, qint64 now) const {
    if (entry.kept == Qt::VeryCoarseTimer) {
        const qint64 interval = wholeSeconds(entry.intervalMs) * nsPerSecond;
        const qint64 next = entry.nominal + interval;
        return next > now ? next : nearestSecond(now) + interval;
    }
    // With 100 ms and a nominal 1,000 ms, a pass at 1,050 ms gives 1,100 ms, while one at 1,250 ms
    // has missed that and gives 1,350 ms.
    const qint64 interval = entry.intervalMs * nsPerMs;
    const qint64 next = entry.nominal + interval;
    // A loop that fell behind skips the missed timeouts rather than firing
    // them in a burst.
    return next >= now ? next : now + interval;
}

void LoopTimers::forget(int id, const Entry& entry) {
    queue_.erase(entry.slot);
    const auto owner = byObject_.find(entry.object);
    if (owner != byObject_.end()) {
        std::vector<int>& ids = owner->second;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        if (ids.empty()) byObject_.erase(owner);
    }
}

bool LoopTimers::remove(int id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return false;
    forget(id, found->second);
    entries_.erase(found);
    return true;
}

bool LoopTimers::removeAll(QObject* object) {
    const auto owner = byObject_.find(object);
    if (owner == byObject_.end()) return false;
    // A copy, because remove() shrinks the object's list and finally erases it during the loop.
    const std::vector<int> ids = owner->second;
    for (int id : ids) remove(id);
    return true;
}

QList<QAbstractEventDispatcher::TimerInfo> LoopTimers::timersOf(QObject* object) const {
    QList<QAbstractEventDispatcher::TimerInfo> timers;
    const auto owner = byObject_.find(object);
    if (owner == byObject_.end()) return timers;
    for (int id : owner->second) {
        const Entry& entry = entries_.at(id);
        timers.append({id, static_cast<int>(std::min<qint64>(entry.intervalMs, INT_MAX)), entry.type});
    }
    return timers;
}

int LoopTimers::remainingMs(int id, qint64 now) const {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return -1;
    const qint64 left = found->second.slot->first - now;
    return left <= 0 ? 0 : static_cast<int>(std::min<qint64>(left / nsPerMs, INT_MAX));
}

std::optional<qint64> LoopTimers::untilFirst(qint64 now) const {
    if (queue_.empty()) return std::nullopt;
    return std::max<qint64>(queue_.begin()->first - now, 0);
}

void LoopTimers::takeDue(qint64 now, std::vector<Due>& due) {
    const quint64 pass = ++passes_;
    const std::size_t first = due.size();
    for (auto slot = queue_.begin(); slot != queue_.end() && slot->first <= now; ++slot) {
        due.push_back({slot->second, nullptr, pass, false});
    }
    // Moved on only after the walk: a zero-interval timer goes back in as due
    // again, and must not be met twice in one pass.
    std::size_t kept = first;
    for (std::size_t i = first; i < due.size(); ++i) {
        Entry& entry = entries_.at(due[i].id);
        schedule(entry, due[i].id, nextNominal(entry, now));
        // A running timer keeps the pass number it was handed out with, so the leave() that ends
        // its handler still matches it.
        if (entry.running) continue;
        entry.pass = pass;
        due[kept++] = {due[i].id, entry.object, pass, entry.intervalMs > 0};
    }
    due.resize(kept);
}

// If pass 7 hands out timers 1 and 2, and the handler of 1 runs a nested pass 8 that hands out 2
// as well, then 2 carries 8 and the outer enter() refuses it. A new timer under a reused id starts
// with pass 0, which takeDue() never gives out.
bool LoopTimers::enter(const Due& due) {
    const auto found = entries_.find(due.id);
    if (found == entries_.end() || found->second.pass != due.pass || found->second.running) return false;
    found->second.running = true;
    return true;
}

void LoopTimers::leave(const Due& due) {
    const auto found = entries_.find(due.id);
    if (found != entries_.end() && found->second.pass == due.pass) found->second.running = false;
}

}  // namespace vintrel
