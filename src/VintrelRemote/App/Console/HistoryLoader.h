#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "RemoteConsoleKit/Storage/HistoryStore.h"

namespace vintrel {

// Reads the Macs' history files on a few worker threads, so that a large
// fleet's thirty days of points never hold up the window at start-up. The
// files are independent, so they are decoded side by side. Results wait here
// until the main thread takes them; `ready` tells it (from a worker) that the
// first of a new batch is waiting.
class HistoryLoader {
public:
    struct Result {
        Bytes macID;
        std::uint64_t ticket = 0;
        HistoryStore::Loaded loaded;
    };

    // `read`, when given, runs on the worker once a file has been read and
    // before its result waits here (tests hold a read under way with it).
    HistoryLoader(HistoryStore store, std::function<void()> ready, unsigned threads,
                  std::function<void(const Bytes& macID)> read = {});
    // Drops the reads not yet started and waits for the running ones.
    ~HistoryLoader();
    HistoryLoader(const HistoryLoader&) = delete;
    HistoryLoader& operator=(const HistoryLoader&) = delete;

    // Reads the Mac's file (pruned at `now`); `before` runs on the worker
    // first, when given.
    void load(const Bytes& macID, std::uint64_t ticket, Date now, std::function<void()> before = {});
    // The results so far, in the order they were read.
    std::vector<Result> take();
    // Waits until every read handed in so far has its result waiting.
    void waitUntilIdle();

private:
    struct Job {
        Bytes macID;
        std::uint64_t ticket = 0;
        Date now;
        std::function<void()> before;
    };
    void run();
    HistoryStore::Loaded read(const Job& job) const;

    HistoryStore store_;
    std::function<void()> ready_;
    std::function<void(const Bytes&)> read_;
    unsigned threadCount_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<Result> results_;
    unsigned busy_ = 0;
    bool stopping_ = false;
    // Started with the first read: a console without Macs needs none.
    std::vector<std::thread> workers_;
};

}  // namespace vintrel
