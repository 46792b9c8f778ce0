#include "VintrelRemote/App/Console/HistoryLoader.h"

#include <algorithm>
#include <exception>
#include <string>

namespace vintrel {

HistoryLoader::HistoryLoader(HistoryStore store, std::function<void()> ready, unsigned threads,
                             std::function<void(const Bytes&)> read)
    : store_(std::move(store)), ready_(std::move(ready)), read_(std::move(read)), threadCount_(std::max(1U, threads)) {}

HistoryLoader::~HistoryLoader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void HistoryLoader::load(const Bytes& macID, std::uint64_t ticket, Date now, std::function<void()> before) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{macID, ticket, now, std::move(before)});
        if (workers_.size() < threadCount_ && workers_.size() < jobs_.size() + busy_) {
            workers_.emplace_back([this] { run(); });
        }
    }
    wake_.notify_one();
}

std::vector<HistoryLoader::Result> HistoryLoader::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(results_, {});
}

void HistoryLoader::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

HistoryStore::Loaded HistoryLoader::read(const Job& job) const {
    std::string problem;
    try {
        if (job.before) job.before();
        HistoryStore::Loaded loaded = store_.load(job.macID, job.now);
        if (read_) read_(job.macID);
        return loaded;
    } catch (const std::exception& error) {
        problem = error.what();
    } catch (...) {
        problem = "an unknown error";
    }
    // Leaving the thread, the error would end the program. The Mac starts
    // afresh, and its file stays as it was.
    HistoryStore::Loaded failed;
    failed.unreadable = store_.holdInPlace(job.macID, "Reading it failed (" + problem + ").");
    return failed;
}

void HistoryLoader::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        lock.unlock();
        Result result{job.macID, job.ticket, read(job)};
        lock.lock();
        --busy_;
        const bool first = results_.empty();
        results_.push_back(std::move(result));
        if (first) {
            // Outside the lock: the main thread may be taking results.
            lock.unlock();
            ready_();
            lock.lock();
        }
        if (jobs_.empty() && busy_ == 0) idle_.notify_all();
    }
}

}  // namespace vintrel
