#include "VintrelRemote/App/Console/HistorySaver.h"

#include <pthread.h>
#include <sched.h>

namespace vintrel {

HistorySaver::HistorySaver(HistoryStore store) : store_(std::move(store)), worker_([this] { run(); }) {}

HistorySaver::~HistorySaver() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void HistorySaver::save(const Bytes& macID, MacHistory snapshot) {
    {
        std::lock_guard lock(mutex_);
        if (const auto waiting = waitingSaves_.find(macID); waiting != waitingSaves_.end()) {
            // The older snapshot is freed here, on the caller's thread: it
            // shares nearly all its blocks with the newer one.
            waiting->second->snapshot = std::move(snapshot);
            return;
        }
        jobs_.push_back(Job{macID, generations_[macID], std::move(snapshot)});
        waitingSaves_[macID] = &jobs_.back();
    }
    wake_.notify_one();
}

void HistorySaver::write(const std::string& key, std::function<void()> write) {
    {
        std::lock_guard lock(mutex_);
        if (const auto waiting = waitingWrites_.find(key); waiting != waitingWrites_.end()) {
            waiting->second->write = std::move(write);
            return;
        }
        jobs_.push_back(Job{.write = std::move(write), .key = key});
        waitingWrites_[key] = &jobs_.back();
    }
    wake_.notify_one();
}

std::size_t HistorySaver::waiting() {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void HistorySaver::forget(const Bytes& macID) {
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t generation = ++generations_[macID];
        // A save still waiting is stale now; one handed in later goes after
        // the deletion.
        waitingSaves_.erase(macID);
        jobs_.push_back(Job{macID, generation, std::nullopt});
    }
    wake_.notify_one();
}

void HistorySaver::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

namespace {
// Writing can wait. Woken by the main thread in the middle of a tick, the
// worker otherwise took over the main thread's processor, leaving the tick
// to finish later, elsewhere and with its cache gone. A batch thread never
// preempts the thread that woke it and still gets its fair share of the
// processors; refused, it only stays as it was.
void yieldToTheWindow() {
    const sched_param parameters{};
    ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &parameters);
}
}  // namespace

void HistorySaver::run() {
    yieldToTheWindow();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            if (stopping_) return;
            continue;
        }
        if (jobs_.front().write) {
            waitingWrites_.erase(jobs_.front().key);
        } else if (const auto waiting = waitingSaves_.find(jobs_.front().macID);
                   waiting != waitingSaves_.end() && waiting->second == &jobs_.front()) {
            waitingSaves_.erase(waiting);
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // A save handed in before the Mac was forgotten is stale.
        const bool current = job.write || generations_[job.macID] == job.generation;
        busy_ = true;
        lock.unlock();
        if (job.write) {
            try {
                job.write();
            } catch (const std::exception&) {
                // The value in memory stays; the next write tries again.
            }
        } else if (current) {
            if (job.snapshot) {
                try {
                    // Upkeep the history deferred is done here, on this
                    // thread, so the file holds what it would have at once.
                    job.snapshot->tidy();
                    store_.save(*job.snapshot, job.macID);
                } catch (const std::exception&) {
                    // The in-memory history stays; the next save tries again.
                }
            } else {
                store_.remove(job.macID);
            }
        }
        job = Job{};  // a large snapshot is freed off the main thread too
        // With nothing else to write, the room the window's histories will
        // begin their next blocks in is readied here rather than faulted in
        // on the main thread.
        lock.lock();
        if (jobs_.empty()) {
            lock.unlock();
            HistoryPointList::stockSpareRoom();
            lock.lock();
        }
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace vintrel
